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

// Logs its number at each of its callbacks, and rests them when told.
struct Rester : vq::Component {
  Rester(std::vector<int>& into, int n) : log(into), number(n) {}
  void FixedUpdate() override { log.push_back(-number); }
  void Update() override { log.push_back(number); }
  void LateUpdate() override { log.push_back(1000 + number); }
  void Rest(FrameCallback callback, bool resting) { RestFrameCallback(callback, resting); }
  using Component::resting;
  std::vector<int>& log;
  int number;
};

TEST(FrameLists, ARestingCallbackIsPassedOverUntilWokenAndTheOthersKeepTheirOrder) {
  using C = vq::Component;
  struct Case {
    const char* what;
    std::uint8_t rested;  // the second component's resting callbacks
    std::vector<int> frame;
  };
  const Case cases[] = {
      {"nothing rests", 0, {-1, -2, -3, 1, 2, 3, 1001, 1002, 1003}},
      {"its fixed update rests", C::kFixedUpdate, {-1, -3, 1, 2, 3, 1001, 1002, 1003}},
      {"its update rests", C::kUpdate, {-1, -2, -3, 1, 3, 1001, 1002, 1003}},
      {"its late update rests", C::kLateUpdate, {-1, -2, -3, 1, 2, 3, 1001, 1003}},
      {"all three rest", C::kFixedUpdate | C::kUpdate | C::kLateUpdate, {-1, -3, 1, 3, 1001, 1003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> log;
    vq::Device dev;
    vq::Device::Scope scope(dev);
    std::vector<Rester*> resters;
    for (int i = 1; i <= 3; ++i) resters.push_back(&dev.CreateObject("r").AddComponent<Rester>(log, i));
    for (C::FrameCallback callback : {C::kFixedUpdate, C::kUpdate, C::kLateUpdate})
      resters[1]->Rest(callback, (c.rested & callback) != 0);
    dev.Step(0.02f);  // one fixed step
    EXPECT_EQ(log, c.frame);
    // Woken, it takes its place in the order again; resting twice or waking twice is
    // the same as once.
    for (C::FrameCallback callback : {C::kFixedUpdate, C::kUpdate, C::kLateUpdate}) {
      resters[1]->Rest(callback, false);
      resters[1]->Rest(callback, false);
      EXPECT_FALSE(resters[1]->resting(callback));
    }
    log.clear();
    dev.Step(0.02f);
    EXPECT_EQ(log, (std::vector<int>{-1, -2, -3, 1, 2, 3, 1001, 1002, 1003}));
  }
}

TEST(FrameLists, RestingStaysWithItsComponentWhenTheListsArePackedAndNewcomersRun) {
  std::vector<int> log;
  vq::Device dev;
  vq::Device::Scope scope(dev);
  std::vector<vq::Ref<vq::GameObject>> objects;
  std::vector<Rester*> resters;
  constexpr int kCount = 400;
  for (int i = 1; i <= kCount; ++i) {
    vq::GameObject& o = dev.CreateObject("o");
    resters.push_back(&o.AddComponent<Rester>(log, i));
    objects.emplace_back(o);
    if (i % 3 == 0) resters.back()->Rest(vq::Component::kUpdate, true);
  }
  dev.Step(0.01f);
  // All but every fifth go, enough for the lists to be packed under the survivors.
  for (int i = 1; i <= kCount; ++i)
    if (i % 5 != 0) dev.Destroy(*objects[static_cast<std::size_t>(i - 1)]);
  dev.Step(0.01f);
  // A newcomer takes a slot after the packing: it runs, resting nothing.
  dev.CreateObject("late").AddComponent<Rester>(log, kCount + 1);
  dev.Step(0.01f);
  log.clear();
  dev.Step(0.01f);
  std::vector<int> updates;
  for (int n : log)
    if (n > 0 && n < 1000) updates.push_back(n);
  std::vector<int> expected;
  for (int i = 5; i <= kCount; i += 5)
    if (i % 3 != 0) expected.push_back(i);
  expected.push_back(kCount + 1);
  EXPECT_EQ(updates, expected);
  // Waking the survivors that rest brings them back in creation order.
  for (int i = 5; i <= kCount; i += 5) resters[static_cast<std::size_t>(i - 1)]->Rest(vq::Component::kUpdate, false);
  log.clear();
  dev.Step(0.01f);
  updates.clear();
  for (int n : log)
    if (n > 0 && n < 1000) updates.push_back(n);
  expected.clear();
  for (int i = 5; i <= kCount; i += 5) expected.push_back(i);
  expected.push_back(kCount + 1);
  EXPECT_EQ(updates, expected);
}

// Enables itself again from its last callbacks (off, then on: OnEnable runs again).
struct Stubborn : vq::Component {
  enum class Where { OnDisable, OnDestroy };
  Stubborn(std::vector<int>& into, Where w) : log(into), where(w) {}
  void Update() override { log.push_back(10); }
  void LateUpdate() override { log.push_back(11); }
  void OnDisable() override {
    if (where == Where::OnDisable) Toggle();
  }
  void OnDestroy() override {
    if (where == Where::OnDestroy) Toggle();
  }
  void Toggle() {
    SetEnabled(false);
    SetEnabled(true);
  }
  std::vector<int>& log;
  Where where;
};
// Destroys its target (the object, or the component alone) in its Update.
struct Killer : vq::Component {
  void Update() override {
    if (!target) return;
    if (wholeObject)
      device().Destroy(target->gameObject());
    else
      device().Destroy(*target);
    target = nullptr;
  }
  vq::Component* target = nullptr;
  bool wholeObject = false;
};

TEST(FrameLists, AComponentThatEnablesItselfWhileDyingIsNotVisitedAgain) {
  struct Case {
    Stubborn::Where where;
    bool wholeObject;
  };
  const Case cases[] = {{Stubborn::Where::OnDisable, false},
                        {Stubborn::Where::OnDestroy, false},
                        {Stubborn::Where::OnDisable, true},
                        {Stubborn::Where::OnDestroy, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << (c.where == Stubborn::Where::OnDisable ? "OnDisable" : "OnDestroy")
                                    << (c.wholeObject ? ", its object destroyed" : ", destroyed alone"));
    std::vector<int> log;
    vq::Device dev;
    vq::Device::Scope scope(dev);
    auto& killer = dev.CreateObject("killer").AddComponent<Killer>();
    auto& stubborn = dev.CreateObject("stubborn").AddComponent<Stubborn>(log, c.where);
    dev.Step(0.02f);
    EXPECT_EQ(log, (std::vector<int>{10, 11}));
    log.clear();
    // Killed by an earlier component of the same frame: its Update and LateUpdate are
    // still ahead in the lists.
    killer.target = &stubborn;
    killer.wholeObject = c.wholeObject;
    dev.Step(0.02f);
    EXPECT_EQ(log, std::vector<int>{});
    dev.Step(0.02f);
    EXPECT_EQ(log, std::vector<int>{});
  }
}

}  // namespace
