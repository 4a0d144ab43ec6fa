#pragma once
// Every benchmark program answers --help (or -h) with what it measures and the
// settings it reads, and ends there; it never starts measuring for it.
#include <cstdio>
#include <cstring>

namespace vqbench {

// True, once `text` is printed, when the command line asks for help.
inline bool AnswersHelp(int argc, char** argv, const char* text) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(text, stdout);
      return true;
    }
  return false;
}

}  // namespace vqbench
