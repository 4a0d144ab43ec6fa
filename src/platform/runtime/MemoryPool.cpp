#include "platform/runtime/MemoryPool.hpp"

#include <array>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VQ_POISON(p, n) ((void)(p), (void)(n))
#define VQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vq {

namespace {

// Sizes by 16 bytes up to 256, then by powers of two up to kLargestPooledBlock.
constexpr std::size_t kFineLimit = 256;
constexpr std::size_t kFineClasses = kFineLimit / 16;  // 16 .. 256
constexpr std::size_t kClasses = kFineClasses + 6;     // 512 .. 16384
static_assert(kFineLimit << 6 == kLargestPooledBlock);

std::size_t ClassOf(std::size_t bytes) {
  if (bytes <= kFineLimit) return bytes == 0 ? 0 : (bytes - 1) / 16;
  std::size_t size = kFineLimit * 2, index = kFineClasses;
  while (size < bytes) {
    size *= 2;
    ++index;
  }
  return index;
}

std::size_t SizeOf(std::size_t index) {
  return index < kFineClasses ? (index + 1) * 16 : kFineLimit << (index - kFineClasses + 1);
}

struct Block {
  Block* next;
};

// Trivially destructible, so it can be read after the thread's cleanup ran.
struct Lists {
  std::array<Block*, kClasses> heads;
  bool closed;
};
thread_local Lists tLists{};

// Gives the waiting blocks back when the thread ends.
struct Cleanup {
  bool armed = false;
  ~Cleanup() {
    for (std::size_t i = 0; i < kClasses; ++i)
      while (Block* b = tLists.heads[i]) {
        VQ_UNPOISON(b, SizeOf(i));
        tLists.heads[i] = b->next;
        ::operator delete(static_cast<void*>(b));
      }
    tLists.closed = true;
  }
};
thread_local Cleanup tCleanup;

}  // namespace

void* PoolAllocate(std::size_t bytes) {
  if (bytes > kLargestPooledBlock) return ::operator new(bytes);
  const std::size_t index = ClassOf(bytes);
  if (!tLists.closed) {
    tCleanup.armed = true;
    if (Block* b = tLists.heads[index]) {
      VQ_UNPOISON(b, SizeOf(index));
      tLists.heads[index] = b->next;
      return b;
    }
  }
  return ::operator new(SizeOf(index));
}

void PoolFree(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargestPooledBlock || tLists.closed) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = ClassOf(bytes);
  tCleanup.armed = true;
  auto* b = static_cast<Block*>(block);
  b->next = tLists.heads[index];
  tLists.heads[index] = b;
  VQ_POISON(b, SizeOf(index));
}

}  // namespace vq
