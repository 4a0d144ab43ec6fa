// The step follows every way game code moves what the world holds: a move of the object
// or of an ancestor, reparenting, a new layer, and a move made while it was disabled.
#include <functional>

#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

enum class Kind { Static, Trigger, Kinematic, Dynamic };
constexpr Kind kKinds[] = {Kind::Static, Kind::Trigger, Kind::Kinematic, Kind::Dynamic};
constexpr float kStep = 0.02f;  // as PhysicsTest's

// base > holder > target, target a unit box at the origin of the kind asked for, and a
// loose object "other" at (5, 0, 0); a world whose queries see triggers.
struct Scene {
  explicit Scene(Kind kind) : scope(device) {
    device.log().SetEcho(false);
    device.Get<vq::PhysicsWorld>().SetQueriesHitTriggers(true);
    vq::GameObject& holder = device.CreateObject("holder", &base);
    other.transform().SetPosition({5, 0, 0});
    target = &device.CreateObject("target", &holder);
    target->AddComponent<vq::BoxCollider>(glm::vec3(1, 1, 1)).SetTrigger(kind == Kind::Trigger);
    if (kind == Kind::Kinematic || kind == Kind::Dynamic) {
      auto& rb = target->AddComponent<vq::Rigidbody>();
      rb.SetUseGravity(false);
      rb.SetKinematic(kind == Kind::Kinematic);
    }
  }
  vq::Transform& holder() { return device.FindObject("holder")->transform(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) device.Step(kStep);
  }
  // Whether a small sphere at `at` touches the target's box on a layer of `mask`.
  bool Holds(const glm::vec3& at, vq::LayerMask mask = vq::kAllLayers) {
    found.clear();
    device.Get<vq::PhysicsWorld>().OverlapSphere(at, 0.1f, found, mask);
    for (vq::Collider* c : found)
      if (&c->gameObject() == target) return true;
    return false;
  }
  vq::Device device{"pose-tracking"};
  vq::Device::Scope scope;
  vq::GameObject& base = device.CreateObject("base");
  vq::GameObject& other = device.CreateObject("other");
  vq::GameObject* target = nullptr;
  std::vector<vq::Collider*> found;
};

TEST(PoseTracking, EveryKindOfMoveReachesStaticsTriggersAndBodies) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> move;
  };
  const Case cases[] = {
      {"SetPosition",
       [](Scene& s) {
         s.target->transform().SetPosition({5, 0, 0});
       }},
      {"parent's SetLocalPosition",
       [](Scene& s) {
         s.holder().SetLocalPosition({5, 0, 0});
       }},
      {"grandparent's SetLocalRotation",
       [](Scene& s) {
         s.target->transform().SetLocalPosition({-5, 0, 0});
         s.Step();
         s.base.transform().SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
       }},
      {"reparenting", [](Scene& s) { s.target->transform().SetParent(&s.other.transform(), false); }},
      {"moving while disabled",
       [](Scene& s) {
         s.target->SetActive(false);
         s.Step();
         s.holder().SetLocalPosition({5, 0, 0});
         s.Step();
         s.target->SetActive(true);
       }},
  };
  for (Kind kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", kind " << static_cast<int>(kind));
      Scene s(kind);
      s.Step(2);
      ASSERT_TRUE(s.Holds({0, 0, 0}));
      c.move(s);
      s.Step();
      EXPECT_TRUE(s.Holds({5, 0, 0}));
      EXPECT_FALSE(s.Holds({0, 0, 0}));
      // Still where it was put after steps with no move (bodies included).
      s.Step(3);
      EXPECT_TRUE(s.Holds({5, 0, 0}));
    }
  }
}

TEST(PoseTracking, ALayerChangeMovesItBetweenMasksWithoutAMove) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    Scene s(kind);
    s.Step();
    s.target->SetLayer(5);
    s.Step();
    EXPECT_TRUE(s.Holds({0, 0, 0}, vq::LayerBit(5)));
    EXPECT_FALSE(s.Holds({0, 0, 0}, ~vq::LayerBit(5)));
  }
}

TEST_F(PhysicsTest, AKinematicBodyThatStopsHasNoVelocityAndPushesNoMore) {
  vq::GameObject& target = device.CreateObject("Block");
  target.AddComponent<vq::BoxCollider>(glm::vec3(1, 1, 1));
  auto* rb = &target.AddComponent<vq::Rigidbody>();
  rb->SetKinematic(true);
  vq::GameObject& ball = Ball("Ball", {0, 0, 2}, 0.5f, 1.0f);
  auto* ballBody = ball.GetComponent<vq::Rigidbody>();
  for (int i = 0; i < 20; ++i) {
    target.transform().Translate({0, 0, 0.1f});
    Step();
  }
  EXPECT_NEAR(rb->velocity().z, 0.1f / kStep, 1e-3f);
  EXPECT_GT(ballBody->velocity().z, 1.0f) << "pushed while the block moved";
  Step();
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
  // The ball keeps the speed it was given and runs off the block that stopped.
  const float speed = ballBody->velocity().z;
  Step(10);
  EXPECT_NEAR(ballBody->velocity().z, speed, 1e-3f);
  EXPECT_EQ(target.transform().position(), rb->position());
}

}  // namespace
}  // namespace vqtest
