// Recycled memory: what is freed serves the next request of its size, so a steady
// stream of objects made and ended allocates nothing new; new memory is taken (and
// counted) only when nothing waits, a slab of blocks at a time, and large blocks are
// never kept. What a thread leaves when it ends serves the others.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime/MemoryPool.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace {

TEST(MemoryPool, FreedBlocksServeTheNextRequestsOfTheirSizeAndOnlyNewMemoryIsCounted) {
  struct Case {
    std::size_t size;
    std::size_t sameClass;  // another size served from the same blocks
  };
  const Case cases[] = {{24, 32}, {48, 40}, {200, 208}, {300, 512}, {5000, 8192}};
  for (const Case& c : cases) {
    std::vector<void*> blocks;
    for (int i = 0; i < 50; ++i) blocks.push_back(vq::PoolAllocate(c.size));
    for (void* b : blocks) vq::PoolFree(b, c.size);
    const long before = vqtest::AllocationCount();
    blocks.clear();
    for (int i = 0; i < 50; ++i) blocks.push_back(vq::PoolAllocate(i % 2 ? c.size : c.sameClass));
    EXPECT_EQ(vqtest::AllocationCount() - before, 0) << "size " << c.size;
    for (std::size_t i = 0; i < blocks.size(); ++i) vq::PoolFree(blocks[i], i % 2 ? c.size : c.sameClass);
  }
}

TEST(MemoryPool, LargeBlocksAreNeverKept) {
  const std::size_t large = vq::kLargestPooledBlock + 1;
  vq::PoolFree(vq::PoolAllocate(large), large);
  const long before = vqtest::AllocationCount();
  void* block = vq::PoolAllocate(large);
  EXPECT_EQ(vqtest::AllocationCount() - before, 1);
  vq::PoolFree(block, large);
}

TEST(MemoryPool, ContainersAndSharedPointersOnThePoolRecycleTheirMemory) {
  auto churn = [] {
    std::vector<int, vq::PoolAllocator<int>> v;
    for (int i = 0; i < 100; ++i) v.push_back(i);
    auto shared = std::allocate_shared<double>(vq::PoolAllocator<double>(), 1.5);
    return v.size() + static_cast<std::size_t>(*shared);
  };
  churn();
  const long before = vqtest::AllocationCount();
  for (int i = 0; i < 10; ++i) churn();
  EXPECT_EQ(vqtest::AllocationCount() - before, 0);
}

TEST(MemoryPool, NewMemoryComesInSlabsOfManyBlocks) {
  // On a thread of its own, so nothing waits in its lists yet.
  long taken = -1;
  std::thread([&] {
    std::vector<void*> blocks;
    blocks.reserve(200);
    vq::PoolFree(vq::PoolAllocate(16), 16);  // the pool set up (its shared lists made once)
    const long before = vqtest::AllocationCount();
    for (int i = 0; i < 200; ++i) blocks.push_back(vq::PoolAllocate(48));
    taken = vqtest::AllocationCount() - before;
    for (void* b : blocks) vq::PoolFree(b, 48);
  }).join();
  EXPECT_LE(taken, 4) << "200 blocks of 48 bytes, dozens to a slab";
}

TEST(MemoryPool, BlocksOfAThreadThatEndedServeAnother) {
  constexpr std::size_t kSize = 3000;  // a few to a slab
  constexpr int kCount = 40;
  auto churn = [](std::vector<void*>& blocks) {
    for (int i = 0; i < kCount; ++i) blocks.push_back(vq::PoolAllocate(kSize));
    for (void* b : blocks) vq::PoolFree(b, kSize);
    blocks.clear();
  };
  std::vector<void*> blocks;
  blocks.reserve(kCount);
  std::thread([&] { churn(blocks); }).join();
  long taken = -1;
  std::thread([&] {
    const long before = vqtest::AllocationCount();
    churn(blocks);
    taken = vqtest::AllocationCount() - before;
  }).join();
  EXPECT_EQ(taken, 0);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(MemoryPoolDeathTest, AWriteAfterFreeOrPastABlocksEndIsCaught) {
  struct Case {
    const char* what;
    std::ptrdiff_t offset;  // from the block's start; its class holds 48 bytes
    bool freed;
  };
  const Case cases[] = {{"after free", 0, true}, {"past the end", 48, false}};
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          auto* block = static_cast<volatile unsigned char*>(vq::PoolAllocate(40));
          if (c.freed) vq::PoolFree(const_cast<unsigned char*>(block), 40);
          block[c.offset] = 1;
        },
        "AddressSanitizer")
        << c.what;
  }
}
#endif

}  // namespace
