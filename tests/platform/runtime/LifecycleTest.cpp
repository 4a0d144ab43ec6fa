/*
 * Steps a device by hand and compares the callbacks it makes with an exact expected sequence.
 * Recorder components append their calls as strings to a list owned by the test, so the order
 * between components shows as well as the order within one. The list is cleared between phases, so
 * each comparison covers only what happened since the last one. The later tests need no recorder:
 * one counts frames until a timed destroy takes effect, the other checks world poses and walk
 * order in a transform tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Device.hpp"

namespace {

using Events = std::vector<std::string>;

// Records every lifecycle call under its name.
class Recorder : public vq::Component {
 public:
  // AddComponent passes its arguments on to this constructor. The list is kept by reference and
  // must outlive the component.
  Recorder(Events& events, std::string name) : events_(events), name_(std::move(name)) {}
  void Awake() override { events_.push_back(name_ + ".Awake"); }
  void OnEnable() override { events_.push_back(name_ + ".OnEnable"); }
  void Start() override { events_.push_back(name_ + ".Start"); }
  void FixedUpdate() override { events_.push_back(name_ + ".FixedUpdate"); }
  void Update() override {
    events_.push_back(name_ + ".Update");
    // The hook runs after this component's own entry is written, so whatever it sets off is listed
    // after "Update". An empty std::function throws when called, hence the test first.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { events_.push_back(name_ + ".LateUpdate"); }
  void OnDisable() override { events_.push_back(name_ + ".OnDisable"); }
  void OnDestroy() override { events_.push_back(name_ + ".OnDestroy"); }
  std::function<void()> onUpdate;

 private:
  // Shared by the recorders of a test, which is what makes calls from different components
  // comparable in order.
  Events& events_;
  std::string name_;
};

TEST(Lifecycle, FirstFrameRunsStartBeforeUpdateAndFixedStepsComeFirst) {
  Events ev;  // outlives the device, whose teardown still records
  vq::Device dev;
  vq::Device::Scope scope(dev);
  dev.CreateObject("a").AddComponent<Recorder>(ev, "a");
  // Both calls come from within AddComponent, because the object is active; no frame has run yet.
  EXPECT_EQ(ev, (Events{"a.Awake", "a.OnEnable"}));
  ev.clear();
  // Exactly one fixed step, so FixedUpdate runs once and nothing is carried over. Start comes
  // before even that, and does not come again in the next frame.
  dev.Step(0.02f);
  EXPECT_EQ(ev, (Events{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  ev.clear();
  dev.Step(0.01f);  // half a fixed step: no FixedUpdate this frame
  EXPECT_EQ(ev, (Events{"a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, TemplateWakesAfterTheWholeTreeIsBuilt) {
  Events ev;  // outlives the device, whose teardown still records
  vq::Device dev;
  vq::Device::Scope scope(dev);
  // The builder writes to the same list as the recorders, so an Awake made too early would show up
  // between the two "built" entries.
  dev.templates().Register("Pair", [&](vq::GameObject& root) {
    root.AddComponent<Recorder>(ev, "root");
    ev.push_back("built root");
    auto& child = dev.CreateObject("child", &root);
    child.AddComponent<Recorder>(ev, "child");
    ev.push_back("built child");
  });
  vq::GameObject* obj = dev.Instantiate("Pair", {1, 2, 3});
  ASSERT_NE(obj, nullptr);
  // Waking goes object by object from the root down: the root gets both Awake and OnEnable before
  // the child gets its Awake.
  EXPECT_EQ(ev, (Events{"built root", "built child", "root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
  EXPECT_EQ(obj->transform().position(), glm::vec3(1, 2, 3));
  // An unknown template name gives null and an error in the log that names it, not an exception.
  EXPECT_EQ(dev.Instantiate("Missing"), nullptr);
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Error, "Missing"));
}

TEST(Lifecycle, DisableAndDestroyInTheMiddleOfAFrame) {
  Events ev;  // outlives the device, whose teardown still records
  vq::Device dev;
  vq::Device::Scope scope(dev);
  dev.clock().SetFixedDeltaTime(1.0f);  // keep fixed steps out of these frames
  auto& first = dev.CreateObject("first").AddComponent<Recorder>(ev, "first");
  auto& second = dev.CreateObject("second").AddComponent<Recorder>(ev, "second");
  auto& third = dev.CreateObject("third").AddComponent<Recorder>(ev, "third");
  vq::Ref<Recorder> thirdRef(&third);
  // This frame uses up the three Start calls, so the lists compared below hold none.
  dev.Step(0.01f);
  ev.clear();

  // The first update disables the second component and destroys the third object:
  // neither runs again this frame, and the third's reference reads absent at once.
  first.onUpdate = [&] {
    // Both calls act at once, inside first's Update: the OnDisable and OnDestroy entries land
    // before first.LateUpdate. The second and third components come later in the update order, so
    // their own Update has not run yet and is skipped.
    second.SetEnabled(false);
    dev.Destroy(third.gameObject());
    EXPECT_FALSE(thirdRef);
  };
  dev.Step(0.01f);
  EXPECT_EQ(ev, (Events{"first.Update", "second.OnDisable", "third.OnDisable", "third.OnDestroy", "first.LateUpdate"}));
  // The disabled component's object still counts; only the destroyed one is gone.
  EXPECT_EQ(dev.objectCount(), 2u);

  // The hook refers to the third object, which no longer exists, so it has to be removed before
  // another frame runs.
  first.onUpdate = nullptr;
  ev.clear();
  second.SetEnabled(true);
  dev.Step(0.01f);
  // OnEnable was recorded by SetEnabled itself, before the frame. Awake and Start are not repeated
  // when a component is enabled again.
  EXPECT_EQ(ev, (Events{"second.OnEnable", "first.Update", "second.Update", "first.LateUpdate", "second.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectWakesWhenFirstActivated) {
  Events ev;  // outlives the device, whose teardown still records
  vq::Device dev;
  vq::Device::Scope scope(dev);
  dev.clock().SetFixedDeltaTime(1.0f);  // keep fixed steps out of these frames
  auto& parent = dev.CreateObject("parent");
  // Must come before the child is made: a component added under an active parent would wake at
  // once.
  parent.SetActive(false);
  auto& child = dev.CreateObject("child", &parent);
  child.AddComponent<Recorder>(ev, "child");
  dev.Step(0.01f);
  EXPECT_TRUE(ev.empty());
  parent.SetActive(true);
  dev.Step(0.01f);
  EXPECT_EQ(ev, (Events{"child.Awake", "child.OnEnable", "child.Start", "child.Update", "child.LateUpdate"}));
  ev.clear();
  parent.SetActive(false);
  EXPECT_EQ(ev, (Events{"child.OnDisable"}));
}

TEST(Lifecycle, DelayedDestroyHappensAfterItsTime) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& obj = dev.CreateObject("doomed");
  vq::Ref<vq::GameObject> ref(&obj);
  dev.Destroy(obj, 0.5f);
  int frames = 0;
  // The limit ends the loop if the object is never destroyed; the count then fails the check
  // below.
  while (ref && frames < 100) {
    dev.Step(1.0f / 60.0f);
    ++frames;
  }
  // 0.5 s at 60 frames a second is 30 frames, so the object goes on the frame that reaches its
  // time, not the one after.
  EXPECT_EQ(frames, 30);
}

TEST(Hierarchy, WorldPoseAxesAndDepthFirstOrder) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& root = dev.CreateObject("root");
  auto& a = dev.CreateObject("a", &root);
  auto& a1 = dev.CreateObject("a1", &a);
  auto& b = dev.CreateObject("b", &root);
  root.transform().SetPosition({10, 0, 0});
  root.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  a.transform().SetLocalPosition({0, 0, 2});  // 2 forward of the root, which faces +x
  EXPECT_NEAR(a.transform().position().x, 12.0f, 1e-5f);
  EXPECT_NEAR(a.transform().position().z, 0.0f, 1e-5f);
  EXPECT_NEAR(root.transform().forward().x, 1.0f, 1e-5f);
  // The quarter turn about y that takes forward from +z to +x takes right from +x to -z.
  EXPECT_NEAR(root.transform().right().z, -1.0f, 1e-5f);

  // Reparenting keeps the world pose.
  const glm::vec3 before = a1.transform().position();
  // The local pose has to be worked out anew here, since a stands 2 units from the root while b
  // was never moved away from it.
  a1.transform().SetParent(&b.transform());
  EXPECT_NEAR(glm::distance(a1.transform().position(), before), 0.0f, 1e-5f);

  std::vector<std::string> order;
  root.VisitHierarchy(true, [&](vq::GameObject& o) {
    order.push_back(o.name());
    return true;
  });
  // a1 comes last because it now hangs under b; before the move the walk would have given root, a,
  // a1, b.
  EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "b", "a1"}));
  // The path starts below the object searched from, so the root's own name is not part of it.
  EXPECT_EQ(root.transform().Find("b/a1"), &a1.transform());
}

}  // namespace
