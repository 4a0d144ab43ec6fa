/*
 * These tests cover what a device holds together: objects and references to them, scenes, class
 * instances, clock, random numbers, transforms and systems. Components are created inside a
 * Device::Scope, because ClassInstance answers for the device whose scope is open. Loads and
 * destruction are then followed across Step calls, since some effects show at once and others need
 * a frame or more. Several devices can live side by side, and none may see another's state.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.hpp"

namespace {

// Its Awake offers the component to the shared instance slot, where the first one stays and a
// later copy gives way. The value marks the original, so a test can tell it from a fresh copy.
class Keeper : public vq::Component {
 public:
  static vq::Ref<Keeper>& Instance() { return vq::ClassInstance<Keeper>(); }
  void Awake() override { kept = vq::KeepFirstAcrossLoads(*this, Instance()); }
  bool kept = false;
  int value = 0;
};

// Unlike Keeper, each one that wakes overwrites the instance, so the slot follows the newest
// scene's object.
class SceneThing : public vq::Component {
 public:
  static vq::Ref<SceneThing>& Instance() { return vq::ClassInstance<SceneThing>(); }
  void Awake() override { Instance() = this; }
};

TEST(References, ReadAbsentAfterDestroy) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& obj = dev.CreateObject("o");
  auto& thing = obj.AddComponent<SceneThing>();
  vq::Ref<vq::GameObject> objRef(&obj);
  vq::Ref<SceneThing> thingRef(&thing);
  EXPECT_TRUE(objRef && thingRef);
  // References read absent as soon as Destroy returns, although the memory is freed later, in the
  // step below. The instance slot is a Ref too, so it empties without any code in SceneThing.
  dev.Destroy(obj);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(thingRef);
  EXPECT_FALSE(SceneThing::Instance());
  dev.Step(0.01f);  // memory freed; the references still read absent
  EXPECT_EQ(thingRef.get(), nullptr);
}

TEST(Scenes, PersistentObjectSurvivesLoadsAndASecondCopyDestroysItself) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  dev.scenes().Register("Logo", [](vq::Device& d) {
    d.CreateObject("keeper").AddComponent<Keeper>();
    d.CreateObject("thing").AddComponent<SceneThing>();
  });
  dev.scenes().Register("Menu", [](vq::Device& d) {
    d.CreateObject("keeper").AddComponent<Keeper>();  // the scene has its own copy too
    d.CreateObject("thing").AddComponent<SceneThing>();
  });
  // Load finishes before it returns: the scene's components are awake and their instances set
  // without a step.
  ASSERT_TRUE(dev.scenes().Load("Logo"));
  Keeper* first = Keeper::Instance().get();
  ASSERT_NE(first, nullptr);
  first->value = 42;
  // Kept as an address to compare with; the object itself does not survive the next load, so it
  // must not be dereferenced after that.
  SceneThing* logoThing = SceneThing::Instance().get();

  // The load takes two frames here: the operation is still pending after the first step and done
  // after the second.
  auto op = dev.scenes().LoadAsync("Menu");
  dev.Step(0.01f);
  EXPECT_FALSE(op->isDone);
  dev.Step(0.01f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(dev.scenes().activeSceneName(), "Menu");
  EXPECT_EQ(Keeper::Instance().get(), first);
  EXPECT_EQ(first->value, 42);
  // Menu built its own keeper, which found the slot taken and destroyed itself; it is no longer
  // counted.
  EXPECT_EQ(dev.FindComponents<Keeper>().size(), 1u);
  EXPECT_NE(SceneThing::Instance().get(), nullptr);
  EXPECT_NE(SceneThing::Instance().get(), logoThing);
  // An unknown scene name is refused and leaves the current scene active.
  EXPECT_FALSE(dev.scenes().Load("Nowhere"));
  EXPECT_EQ(dev.scenes().activeSceneName(), "Menu");
}

TEST(Devices, KeepSeparateInstancesClocksAndRandomSequences) {
  // The first two share a seed but not a name, so equal sequences show that the seed alone decides
  // them.
  vq::Device host("host", 7);
  vq::Device client("client", 7);
  vq::Device other("other", 8);
  {
    vq::Device::Scope s(host);
    host.CreateObject("t").AddComponent<SceneThing>();
  }
  {
    vq::Device::Scope s(client);
    // The host already has an instance, yet the slot is empty while the client's scope is open.
    EXPECT_FALSE(SceneThing::Instance());
    client.CreateObject("t").AddComponent<SceneThing>();
  }
  {
    vq::Device::Scope s(host);
    ASSERT_TRUE(SceneThing::Instance());
    EXPECT_EQ(&SceneThing::Instance()->device(), &host);
  }
  host.Step(0.25f);  // below the longest frame the clock accepts
  EXPECT_DOUBLE_EQ(host.clock().time(), 0.25);
  EXPECT_DOUBLE_EQ(client.clock().time(), 0.0);

  std::vector<int> a, b, c;
  for (int i = 0; i < 20; ++i) {
    // The draws are interleaved on purpose: if the devices shared one generator, a and b would
    // each receive alternate values and differ.
    a.push_back(host.random().Range(0, 100));
    b.push_back(client.random().Range(0, 100));
    c.push_back(other.random().Range(0, 100));
  }
  EXPECT_EQ(a, b);  // same seed, same sequence, independent of each other's draws
  EXPECT_NE(a, c);
  for (int i = 0; i < 1000; ++i) {
    // The upper bound is excluded, so Range(3, 5) gives 3 or 4.
    const int v = host.random().Range(3, 5);
    ASSERT_TRUE(v == 3 || v == 4);
  }
  // An empty range returns its lower bound.
  EXPECT_EQ(host.random().Range(5, 5), 5);
}

TEST(Clock, FixedStepsFollowGameTime) {
  int steps = 0;
  vq::Device dev;
  struct Counter : vq::Component {
    int* steps;
    explicit Counter(int* s) : steps(s) {}
    void FixedUpdate() override { ++*steps; }
  };
  {
    // The scope covers just the creation; the steps below run without one opened by the test.
    vq::Device::Scope s(dev);
    dev.CreateObject("c").AddComponent<Counter>(&steps);
  }
  for (int i = 0; i < 60; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_EQ(steps, 50);  // one second of 0.02 s steps
  // Game time stands still at scale 0, so no fixed step is due, while unscaled time runs on to 1 s
  // + 1 s = 2 s.
  dev.clock().SetTimeScale(0.0f);
  for (int i = 0; i < 60; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_EQ(steps, 50);
  EXPECT_NEAR(dev.clock().unscaledTime(), 2.0, 1e-4);
}

}  // namespace

namespace {

TEST(Hierarchy, WorldScaleFollowsTheObjectsOwnAxesUnderARotatedChild) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& parent = dev.CreateObject("parent");
  parent.transform().SetLocalScale({2, 1, 1});
  auto& child = dev.CreateObject("child", &parent);
  // A quarter turn about y lays the child's x along world z and its z along world x, the axis the
  // parent doubles. Multiplying the local scales axis by axis would wrongly give 2 for x.
  child.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  const glm::vec3 s = child.transform().lossyScale();
  EXPECT_NEAR(s.x, 1.0f, 1e-5f);  // its own x lies along the world z, which is not stretched
  EXPECT_NEAR(s.z, 2.0f, 1e-5f);
  child.transform().SetParent(nullptr);  // keeps the stretch along its own z
  EXPECT_NEAR(child.transform().localScale().x, 1.0f, 1e-5f);
  EXPECT_NEAR(child.transform().localScale().z, 2.0f, 1e-5f);
}

// Counts its updates and, when told to, removes itself from the device in the middle of the update
// stage. The count goes up first, so the update in which it leaves is included.
struct Stage : vq::DeviceSystem {
  vq::Device& device;
  int updates = 0;
  bool leaveOnUpdate = false;
  explicit Stage(vq::Device& d) : device(d) {}
  void Update(float) override {
    ++updates;
    if (leaveOnUpdate) device.RemoveSystem(*this);
  }
};

TEST(Systems, OneLeavingDuringItsStageDoesNotMakeTheNextSkipIt) {
  vq::Device dev;
  Stage first(dev), second(dev);
  first.leaveOnUpdate = true;
  dev.AddSystem(first);
  dev.AddSystem(second);
  // The first system leaves during this step. If its removal shifted the next one into the slot
  // just visited, the second would miss this update and end at 1 instead of 2.
  dev.Step(0.01f);
  dev.Step(0.01f);
  EXPECT_EQ(first.updates, 1);
  EXPECT_EQ(second.updates, 2);
}

TEST(Scenes, LoadListenersCanBeRemoved) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  dev.scenes().Register("A", [](vq::Device&) {});
  int heard = 0;
  const int id = dev.scenes().OnLoaded([&](const std::string&) { ++heard; });
  dev.scenes().Load("A");
  dev.scenes().RemoveLoadedListener(id);
  // Loading the scene that is already active still counts as a load, so without the removal the
  // listener would hear 2.
  dev.scenes().Load("A");
  EXPECT_EQ(heard, 1);
}

}  // namespace
