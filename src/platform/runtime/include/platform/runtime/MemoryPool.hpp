#pragma once
// Recycled memory for the engine's small objects that come and go all match long:
// objects and components, their lifetimes, timed routines' frames, the short lists
// they keep. A freed block waits in a list for its size and serves the next request
// of that size, so a match that makes and ends bullets every frame does not go to the
// system allocator for them. A request no waiting block fits takes new memory through
// the global operator new (allocation counts see it) as a slab of several blocks of
// its size, which then wait for the next requests: a count of objects that climbs
// costs one allocation per slab, not one per object. Slabs are kept for the process's
// life. Blocks larger than kLargestPooledBlock go straight to operator new and back.
// Lists are per thread; a block may be freed on another thread than the one that took
// it, and the blocks of a thread that ends wait in shared lists for any thread. Under
// AddressSanitizer a waiting block is poisoned, so a use after free is still caught
// until the block is reused, and so is the gap after each block of a slab.
#include <cstddef>
#include <new>

namespace vq {

inline constexpr std::size_t kLargestPooledBlock = 16384;

void* PoolAllocate(std::size_t bytes);
void PoolFree(void* block, std::size_t bytes) noexcept;

// An allocator over the pool, for containers and shared pointers.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(PoolAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// Gives a class (and every class derived from it) pooled memory for `new` and
// `delete`; its destructor must be virtual where it is deleted through a base.
#define VQ_POOLED_ALLOCATION                                                         \
  static void* operator new(std::size_t bytes) { return ::vq::PoolAllocate(bytes); } \
  static void operator delete(void* block, std::size_t bytes) noexcept { ::vq::PoolFree(block, bytes); }

}  // namespace vq
