// Recycled memory: what is freed serves the next request of its size, so a steady
// stream of objects made and ended allocates nothing new; new memory is taken (and
// counted) only when nothing waits, and large blocks are never kept.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
