// Replaces every form of the global operator new with one that counts; all memory
// comes from malloc, so every operator delete frees with free.
#include "support/alloc/AllocationCount.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace {
// Constant-initialised, so allocations made by other files' static constructors are already
// counted correctly.
std::atomic<long> gNews{0};
// How many more allocations print their call stack (set by a live AllocationTrace).
std::atomic<long> gTracesLeft{0};
// Kept per thread, so one thread printing a stack doesn't silence another's.
thread_local bool tTracing = false;  // printing a stack may allocate in turn

void PrintStack(std::size_t size) {
  // Without this return, an allocation made while printing would come back here and recurse
  // without end. Such an allocation is still counted.
  if (tTracing) return;
  tTracing = true;
  std::fprintf(stderr, "allocation of %zu bytes:\n", size);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_stack_trace();  // symbolised, with files and lines
#else
  void* frames[48];
  // Writes straight to the descriptor, where backtrace_symbols would allocate its result with
  // malloc.
  backtrace_symbols_fd(frames, backtrace(frames, 48), STDERR_FILENO);
#endif
  tTracing = false;
}

void* Counted(std::size_t size, std::size_t align) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  // The plain load keeps untraced allocations cheap; the fetch_sub then decides. If two threads
  // both read 1, one gets 1 back and prints, the other gets 0 and doesn't.
  if (gTracesLeft.load(std::memory_order_relaxed) > 0 && gTracesLeft.fetch_sub(1) > 0) PrintStack(size);
  // malloc(0) may return null, which operator new would take for failure, so an empty request asks
  // for one byte.
  if (align <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // alignment 64 become 128.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
// Turns a null result into the exception the throwing forms owe their callers; the nothrow forms
// call Counted directly and return the null.
void* CountedOrThrow(std::size_t size, std::size_t align) {
  if (void* p = Counted(size, align)) return p;
  throw std::bad_alloc();
}
}  // namespace

long vqtest::AllocationCount() { return gNews.load(); }

vqtest::AllocationTrace::AllocationTrace() {
  const char* limit = std::getenv("VELQUOR_ALLOC_TRACE");
  // Unset means no traces. A value of 0, or text that atol reads as 0, is raised to 1. Each new
  // trace sets the budget afresh.
  gTracesLeft = limit ? std::max(1L, std::atol(limit)) : 0L;
}

vqtest::AllocationTrace::~AllocationTrace() { gTracesLeft = 0; }

// Alignment 0 stands for the default and always takes the malloc branch.
void* operator new(std::size_t n) { return CountedOrThrow(n, 0); }
void* operator new[](std::size_t n) { return CountedOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return CountedOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedOrThrow(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Memory from aligned_alloc is also released with free, so the alignment and size arguments can be
// ignored.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
