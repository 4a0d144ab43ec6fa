// Replaces every form of the global operator new with one that counts; all memory
// comes from malloc, so every operator delete frees with free.
#include "support/alloc/AllocationCount.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gNews{0};

void* Counted(std::size_t size, std::size_t align) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (align <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
void* CountedOrThrow(std::size_t size, std::size_t align) {
  if (void* p = Counted(size, align)) return p;
  throw std::bad_alloc();
}
}  // namespace

long vq::testing::AllocationCount() { return gNews.load(); }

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
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
