// The frame visits each callback's components in creation order, whatever died and
// was freed before them: the lists keep holes for the dead and are packed now and
// then, and the objects' list likewise.
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/Device.hpp"

namespace {

// Logs its number at each callback it overrides.
struct Ticker : vq::Component {
  Ticker(std::vector<int>& into, int n) : log(into), number(n) {}
  void Update() override { log.push_back(number); }
  std::vector<int>& log;
  int number;
};
// Overrides nothing itself: its base's Update still runs for it.
struct QuietTicker : Ticker {
  using Ticker::Ticker;
};
struct FixedTicker : vq::Component {
  explicit FixedTicker(std::vector<int>& into) : log(into) {}
  void FixedUpdate() override { log.push_back(-1); }
  std::vector<int>& log;
};

static_assert(vq::Component::FrameCallbacksOf<Ticker>() == vq::Component::kUpdate);
static_assert(vq::Component::FrameCallbacksOf<QuietTicker>() == vq::Component::kUpdate);
static_assert(vq::Component::FrameCallbacksOf<FixedTicker>() == vq::Component::kFixedUpdate);
static_assert(vq::Component::FrameCallbacksOf<vq::Component>() == 0);

TEST(FrameLists, UpdatesKeepCreationOrderWhileMostObjectsDieAndTheListsArePacked) {
  std::vector<int> log;
  vq::Device dev;
  vq::Device::Scope scope(dev);
  std::vector<vq::Ref<vq::GameObject>> objects;
  constexpr int kCount = 600;
  for (int i = 0; i < kCount; ++i) {
    vq::GameObject& o = dev.CreateObject("o" + std::to_string(i));
    if (i % 2)
      o.AddComponent<QuietTicker>(log, i);
    else
      o.AddComponent<Ticker>(log, i);
    objects.emplace_back(o);
  }
  dev.Step(0.01f);
  // Frame by frame, all but every tenth goes: enough holes for the lists to be packed.
  for (int round = 1; round <= 9; ++round) {
    for (int i = round; i < kCount; i += 10) dev.Destroy(*objects[static_cast<std::size_t>(i)]);
    dev.Step(0.01f);
  }
  // Newcomers go after the survivors.
  for (int i = kCount; i < kCount + 3; ++i) dev.CreateObject("late").AddComponent<Ticker>(log, i);
  dev.Step(0.01f);  // their first frame: Start, then Update
  log.clear();
  dev.Step(0.01f);
  std::vector<int> expected;
  for (int i = 0; i < kCount; i += 10) expected.push_back(i);
  for (int i = kCount; i < kCount + 3; ++i) expected.push_back(i);
  EXPECT_EQ(log, expected);
  EXPECT_EQ(dev.objectCount(), expected.size());
  EXPECT_EQ(dev.objects().size(), expected.size());
  EXPECT_EQ(dev.FindObject("o1"), nullptr);
  EXPECT_NE(dev.FindObject("o590"), nullptr);
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(static_cast<bool>(objects[static_cast<std::size_t>(i)]), i % 10 == 0) << "object " << i;
}

TEST(FrameLists, AComponentDestroyedAloneLeavesItsObjectAndTheFrameAtTheEndOfIt) {
  std::vector<int> log;
  vq::Device dev;
  vq::Device::Scope scope(dev);
  vq::GameObject& o = dev.CreateObject("o");
  auto& first = o.AddComponent<Ticker>(log, 1);
  o.AddComponent<FixedTicker>(log);
  o.AddComponent<Ticker>(log, 2);
  dev.Step(0.02f);
  EXPECT_EQ(log, (std::vector<int>{-1, 1, 2}));
  log.clear();
  dev.Destroy(first);
  EXPECT_EQ(o.components().size(), 3u) << "the memory stays until the end of the frame";
  dev.Step(0.02f);
  EXPECT_EQ(log, (std::vector<int>{-1, 2}));
  EXPECT_EQ(o.components().size(), 2u);
}

}  // namespace
