#include "platform/runtime/MemoryPool.hpp"

#include <array>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
// Between a slab's blocks, always poisoned: a write past a block's end is caught as
// it would be between two separate allocations.
constexpr std::size_t kRedZone = 16;
#else
constexpr std::size_t kRedZone = 0;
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

// New memory comes in slabs of several blocks of one size, so a match whose count of
// objects climbs to a new high takes one allocation for many blocks instead of one for
// each. Slabs are never given back: their blocks wait in the lists when free.
constexpr std::size_t kSlabBytes = 8192;
constexpr std::size_t kMostBlocksPerSlab = 64;

std::size_t BlocksPerSlab(std::size_t index) {
  const std::size_t fit = kSlabBytes / SizeOf(index);
  return fit < 1 ? 1 : fit > kMostBlocksPerSlab ? kMostBlocksPerSlab : fit;
}

// Each slab starts with a link to the one made before, so every slab stays reachable
// (leak checkers see the blocks' memory as held, not lost).
struct Slab {
  Slab* previous;
};
constexpr std::size_t kSlabHeader = alignof(std::max_align_t);
static_assert(sizeof(Slab) <= kSlabHeader);

// The blocks of threads that have ended, and the list a thread uses after its own are
// gone (its cleanup ran). Never destroyed, so it outlives every thread's cleanup.
struct Shared {
  std::mutex mutex;
  std::array<Block*, kClasses> heads{};
  Slab* slabs = nullptr;
};
Shared& SharedLists() {
  static Shared* shared = new Shared;
  return *shared;
}

void Push(Block*& head, Block* b, std::size_t index) {
  b->next = head;
  head = b;
  VQ_POISON(b, SizeOf(index));
}

Block* Pop(Block*& head, std::size_t index) {
  Block* b = head;
  if (!b) return nullptr;
  VQ_UNPOISON(b, SizeOf(index));
  head = b->next;
  return b;
}

// One block of class `index` for a thread whose own list has none: from an ended
// thread's blocks, else from a new slab whose other blocks go to `head`.
Block* Refill(Block*& head, std::size_t index) {
  Shared& shared = SharedLists();
  {
    std::lock_guard lock(shared.mutex);
    if (Block* b = Pop(shared.heads[index], index)) return b;
  }
  const std::size_t size = SizeOf(index), count = BlocksPerSlab(index), stride = size + kRedZone;
  auto* memory = static_cast<unsigned char*>(::operator new(kSlabHeader + stride * count));
  {
    std::lock_guard lock(shared.mutex);
    auto* slab = reinterpret_cast<Slab*>(memory);
    slab->previous = shared.slabs;
    shared.slabs = slab;
  }
  unsigned char* blocks = memory + kSlabHeader;
  for (std::size_t i = 0; i < count && kRedZone > 0; ++i) VQ_POISON(blocks + i * stride + size, kRedZone);
  for (std::size_t i = count; i-- > 1;) Push(head, reinterpret_cast<Block*>(blocks + i * stride), index);
  return reinterpret_cast<Block*>(blocks);
}

// Trivially destructible, so it can be read after the thread's cleanup ran.
struct Lists {
  std::array<Block*, kClasses> heads;
  bool closed;
};
thread_local Lists tLists{};

// Hands the waiting blocks to the shared lists when the thread ends.
struct Cleanup {
  bool armed = false;
  ~Cleanup() {
    Shared& shared = SharedLists();
    std::lock_guard lock(shared.mutex);
    for (std::size_t i = 0; i < kClasses; ++i)
      while (Block* b = Pop(tLists.heads[i], i)) Push(shared.heads[i], b, i);
    tLists.closed = true;
  }
};
thread_local Cleanup tCleanup;

}  // namespace

void* PoolAllocate(std::size_t bytes) {
  if (bytes > kLargestPooledBlock) return ::operator new(bytes);
  const std::size_t index = ClassOf(bytes);
  if (tLists.closed) {
    // This thread's lists are gone: the shared ones serve it, a slab at a time.
    Shared& shared = SharedLists();
    Block* spare = nullptr;
    Block* b = Refill(spare, index);
    std::lock_guard lock(shared.mutex);
    while (Block* rest = Pop(spare, index)) Push(shared.heads[index], rest, index);
    return b;
  }
  tCleanup.armed = true;
  if (Block* b = Pop(tLists.heads[index], index)) return b;
  return Refill(tLists.heads[index], index);
}

void PoolFree(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargestPooledBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = ClassOf(bytes);
  auto* b = static_cast<Block*>(block);
  if (tLists.closed) {
    Shared& shared = SharedLists();
    std::lock_guard lock(shared.mutex);
    Push(shared.heads[index], b, index);
    return;
  }
  tCleanup.armed = true;
  Push(tLists.heads[index], b, index);
}

}  // namespace vq
