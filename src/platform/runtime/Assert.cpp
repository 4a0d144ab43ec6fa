/*
 * Reports a failed check on stderr with its source position, then aborts the process, so callers
 * never resume.
 */
#include "platform/runtime/Assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace vq::detail {

void AssertionFailed(const char* condition, const char* file, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", file, line, condition, message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vq::detail
