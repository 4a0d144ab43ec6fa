// The slot pool behind physics and navigation handles: reuse, stale handles, and the
// programmer errors it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/SlotPool.hpp"

namespace vqtest {
namespace {

// The name shows whether a reused slot was reset, the shared pointer whether freeing released its
// contents.
struct Record {
  std::string name;
  std::shared_ptr<int> owned;  // released with the slot
};

TEST(SlotPool, AFreedSlotIsReusedAndItsOldHandleReadsAsAbsent) {
  vq::SlotPool<Record> pool;
  const vq::SlotId a = pool.Allocate();
  const vq::SlotId b = pool.Allocate();
  pool[a.index].name = "a";
  pool[b.index].name = "b";
  EXPECT_NE(a.index, b.index);
  EXPECT_EQ(pool.liveCount(), 2);

  pool.Free(a);
  EXPECT_EQ(pool.Find(a), nullptr);
  EXPECT_FALSE(pool.IsLive(a.index));
  // Takes over a's index under a new generation. Find compares the generation too, which is how it
  // tells the two handles apart.
  const vq::SlotId c = pool.Allocate();
  EXPECT_EQ(c.index, a.index) << "the freed slot comes back first";
  EXPECT_NE(c.generation, a.generation);
  EXPECT_EQ(pool.Find(a), nullptr) << "the old handle must not reach the slot's next user";
  ASSERT_NE(pool.Find(c), nullptr);
  EXPECT_TRUE(pool.Find(c)->name.empty()) << "a reused slot starts fresh";
  EXPECT_EQ(pool.Find(b)->name, "b");
  EXPECT_EQ(pool.IdOf(c.index), c);
  // Three allocations but two slots, since the third reused the first.
  EXPECT_EQ(pool.size(), 2);
}

TEST(SlotPool, EmptyHandlesFindNothingAndFreeReleasesWhatTheSlotOwns) {
  vq::SlotPool<Record> pool;
  EXPECT_EQ(pool.Find(vq::SlotId{}), nullptr);
  const vq::SlotId a = pool.Allocate();
  EXPECT_EQ(pool.Find(vq::SlotId{a.index, 0}), nullptr) << "generation 0 is never handed out";
  pool[a.index].owned = std::make_shared<int>(7);
  // Watches without owning: the slot holds the only shared pointer, so this expires as soon as the
  // slot lets go.
  const std::weak_ptr<int> watch = pool[a.index].owned;
  pool.Free(a);
  EXPECT_TRUE(watch.expired()) << "a freed slot lets go of what it held at once";
  EXPECT_EQ(pool.liveCount(), 0);
  const vq::SlotId again = pool.Allocate();
  EXPECT_EQ(pool[again.index].owned, nullptr);
}

TEST(SlotPool, ForEachVisitsLiveSlotsInIndexOrderAndAllowsFreeingTheCurrentOne) {
  vq::SlotPool<Record> pool;
  std::vector<vq::SlotId> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(pool.Allocate());
  pool.Free(ids[1]);
  std::vector<int> seen;
  pool.ForEach([&](int index, Record&) {
    seen.push_back(index);
    // The visitor is given only an index, so IdOf supplies the handle that Free needs. The walk
    // must still reach 3 and 4 after this slot is freed.
    if (index == 2) pool.Free(pool.IdOf(index));
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 4}));
  // Five allocated, one freed before the walk and one during it.
  EXPECT_EQ(pool.liveCount(), 3);
}

TEST(SlotPool, ASteadyChurnDoesNotGrowThePool) {
  vq::SlotPool<Record> pool;
  std::vector<vq::SlotId> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(pool.Allocate());
  for (int round = 0; round < 100; ++round)
    for (vq::SlotId& id : ids) {
      pool.Free(id);
      // Stored back through the reference, because the old handle is stale and freeing it in the
      // next round would be an error. With one slot free at a time, the 800 allocations of the
      // loop fit in the first 8 slots.
      id = pool.Allocate();
    }
  EXPECT_EQ(pool.size(), 8);
  EXPECT_EQ(pool.liveCount(), 8);
}

#if defined(VELQUOR_ASSERTS)
// Our own misuse stops at its cause.
TEST(SlotPoolDeathTest, MisuseIsCaughtWhereItHappens) {
  // This style runs the test program afresh for each death test instead of only forking it, so
  // threads already running do no harm.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*misuse)();
    const char* message;
  };
  const Case cases[] = {
      {"double free",
       [] {
         vq::SlotPool<Record> pool;
         const vq::SlotId a = pool.Allocate();
         pool.Free(a);
         pool.Free(a);
       },
       "freed twice"},
      {"free of a stale handle",
       [] {
         vq::SlotPool<Record> pool;
         const vq::SlotId a = pool.Allocate();
         pool.Free(a);
         pool.Allocate();
         // The slot is live again, so only the generation shows that this handle is old. Without
         // that check the slot's new user would lose it.
         pool.Free(a);
       },
       "freed twice"},
      {"index out of range",
       [] {
         vq::SlotPool<Record> pool;
         // One slot makes 0 the only valid index, hence the range "0..0" in the message.
         pool.Allocate();
         (void)pool[3];
       },
       "outside 0..0"},
      {"handle from another pool",
       [] {
         // Find answers null for a stale handle, but an index this pool never had is treated as
         // misuse and stops.
         vq::SlotPool<Record> pool;
         (void)pool.Find(vq::SlotId{5, 1});
       },
       "outside"},
      {"free slot read by index",
       [] {
         vq::SlotPool<Record> pool;
         const vq::SlotId a = pool.Allocate();
         // The brackets take an index without a generation, so they can only check that the slot
         // is in use, not whose it is.
         pool.Free(a);
         (void)pool[a.index];
       },
       "is free"},
  };
  // The message is matched as a pattern anywhere in what the dying process writes to its error
  // output.
  for (const Case& c : cases) EXPECT_DEATH(c.misuse(), c.message) << c.name;
}
#endif

}  // namespace
}  // namespace vqtest
