#pragma once
// Programmer errors: a slot index out of range, a name registered twice, a call whose
// signature does not match its declaration. These are bugs in our own code, never data
// from outside (bad input from the wire, a table or a stored file is logged and
// dropped where it is read). In debug, test and fuzz builds a failed check prints where
// and why, then aborts, so the fault shows at its cause; in release builds the check
// compiles to nothing.
//
//   VQ_ASSERT(slot < slots_.size(), "slot {} of {}", slot, slots_.size());
#include <fmt/format.h>

#include <string>

namespace vq::detail {

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line, const std::string& message);

}  // namespace vq::detail

#if defined(VELQUOR_ASSERTS)
#define VQ_ASSERT(condition, ...)                                                                              \
  do {                                                                                                         \
    if (!(condition)) ::vq::detail::AssertionFailed(#condition, __FILE__, __LINE__, fmt::format(__VA_ARGS__)); \
  } while (false)
#else
// Compiled out, but the condition and message still name their variables (unevaluated),
// so a value used only by a check is not "unused" in release builds.
#define VQ_ASSERT(condition, ...)             \
  do {                                        \
    (void)sizeof(!(condition));               \
    (void)sizeof(::fmt::format(__VA_ARGS__)); \
  } while (false)
#endif
