#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_suppressions() {
  // D-Bus keeps its connection caches for the life of the process.
  return "leak:libdbus-1.so\n";
}
