// Contact and trigger callback sequences, and how disabling or destroying ends them.
#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

using Events = std::vector<std::string>;

TEST_F(PhysicsTest, BodyDrivenIntoWallEntersStaysAndExitsOnBothSides) {
  vq::GameObject& wall = StaticBox("Wall", {0, 0, 5}, {10, 4, 1});
  auto& wallLog = wall.AddComponent<EventRecorder>();
  vq::GameObject& ball = Ball("Ball", {0, 0, 0});
  auto& ballLog = ball.AddComponent<EventRecorder>();
  auto* rb = ball.GetComponent<vq::Rigidbody>();

  // Drive into the wall for a while: the wall stops the ball.
  for (int i = 0; i < 60; ++i) {
    rb->AddForce({0, 0, 20});
    Step();
  }
  EXPECT_LT(ball.transform().position().z, 4.5f + 0.05f);
  EXPECT_GT(ballLog.Count("Stay Wall"), 5);
  // Pull away.
  rb->SetVelocity({0, 0, -5});
  Step(20);

  EXPECT_EQ(ballLog.Folded(), (Events{"Enter Wall", "Stay Wall", "Exit Wall"}));
  EXPECT_EQ(wallLog.Folded(), (Events{"Enter Ball", "Stay Ball", "Exit Ball"}));
  EXPECT_EQ(ballLog.Count("Enter Wall"), 1);
}

TEST_F(PhysicsTest, CollisionReportsOtherSideTagNormalAndContacts) {
  vq::GameObject& wall = StaticBox("Wall", {0, 0, 3}, {10, 4, 1});
  wall.SetTag("Building");
  struct Probe : vq::Component {
    std::string tag;
    glm::vec3 normal{0.0f};
    int contacts = 0;
    vq::Rigidbody* otherBody = reinterpret_cast<vq::Rigidbody*>(1);
    void OnCollisionEnter(const vq::Collision& c) override {
      tag = c.tag();
      contacts = c.contactCount;
      normal = c.contacts[0].normal;
      otherBody = c.rigidbody();
    }
  };
  vq::GameObject& ball = Ball("Ball", {0, 0, 0});
  auto& probe = ball.AddComponent<Probe>();
  ball.GetComponent<vq::Rigidbody>()->SetVelocity({0, 0, 10});
  Step(30);
  EXPECT_EQ(probe.tag, "Building");
  EXPECT_GE(probe.contacts, 1);
  EXPECT_EQ(probe.otherBody, nullptr);  // the wall is static
  // The normal points from the wall towards the ball.
  EXPECT_LT(probe.normal.z, -0.9f);
}

TEST_F(PhysicsTest, TriggerZoneReportsEnterOneStayPerStepAndExit) {
  vq::GameObject& zone = StaticBox("Zone", {0, 0, 5}, {4, 4, 2}, /*trigger=*/true);
  auto& zoneLog = zone.AddComponent<EventRecorder>();
  vq::GameObject& ball = Ball("Ball", {0, 0, 0}, 0.25f);
  auto& ballLog = ball.AddComponent<EventRecorder>();
  ball.GetComponent<vq::Rigidbody>()->SetVelocity({0, 0, 5});

  int stepsInside = 0;
  for (int i = 0; i < 80; ++i) {
    const std::size_t before = ballLog.events.size();
    Step();
    if (ballLog.events.size() > before && ballLog.events.back() == "TriggerStay Zone") ++stepsInside;
    // Never more than one callback of the pair per step.
    EXPECT_LE(ballLog.events.size() - before, 1u);
  }
  EXPECT_EQ(ballLog.Folded(), (Events{"TriggerEnter Zone", "TriggerStay Zone", "TriggerExit Zone"}));
  EXPECT_EQ(zoneLog.Folded(), (Events{"TriggerEnter Ball", "TriggerStay Ball", "TriggerExit Ball"}));
  // 2.5 units of zone crossing at 5 units/s: about 25 steps inside.
  EXPECT_NEAR(stepsInside, 25, 3);
  // The ball passed straight through: triggers push nothing.
  EXPECT_GT(ball.transform().position().z, 7.0f);
  EXPECT_FLOAT_EQ(ball.GetComponent<vq::Rigidbody>()->velocity().z, 5.0f);
}

// Ending a contact from game code while something is inside.
struct EndCase {
  const char* name;
  bool destroy;        // destroy rather than disable
  bool endOnZoneSide;  // act on the trigger zone rather than on the ball
  bool wholeObject;    // the object (deactivate / destroy) rather than the collider
};

class TriggerEndTest : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriggerEndTest, EndingAColliderInsideSendsExitAtOnceAndNothingAfter) {
  const EndCase& c = GetParam();
  vq::GameObject& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto& zoneLog = zone.AddComponent<EventRecorder>();
  vq::GameObject& ball = Ball("Ball", {0, 0, 0}, 0.25f);
  auto& ballLog = ball.AddComponent<EventRecorder>();
  Step(3);
  ASSERT_EQ(ballLog.Folded(), (Events{"TriggerEnter Zone", "TriggerStay Zone"}));

  vq::GameObject& target = c.endOnZoneSide ? zone : ball;
  vq::Collider& collider = *target.GetComponent<vq::Collider>();
  EventRecorder& survivorLog = c.endOnZoneSide ? ballLog : zoneLog;
  const std::string survivorSees = c.endOnZoneSide ? "TriggerExit Zone" : "TriggerExit Ball";
  if (c.destroy && c.wholeObject)
    device.Destroy(target);
  else if (c.destroy)
    device.Destroy(collider);
  else if (c.wholeObject)
    target.SetActive(false);
  else
    collider.SetEnabled(false);

  // The exit arrives at once, before any further step.
  ASSERT_FALSE(survivorLog.events.empty());
  EXPECT_EQ(survivorLog.events.back(), survivorSees);
  const std::size_t count = survivorLog.events.size();
  Step(5);
  EXPECT_EQ(survivorLog.events.size(), count) << "no callbacks after the exit";
  EXPECT_EQ(world().contactPairCount(), 0);

  // Re-enabling a disabled collider inside the zone starts a fresh contact.
  if (!c.destroy) {
    if (c.wholeObject)
      target.SetActive(true);
    else
      collider.SetEnabled(true);
    Step(2);
    EXPECT_EQ(survivorLog.events[count], c.endOnZoneSide ? "TriggerEnter Zone" : "TriggerEnter Ball");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerEndTest,
    ::testing::Values(EndCase{"DisableZoneCollider", false, true, false}, EndCase{"DeactivateZone", false, true, true},
                      EndCase{"DestroyZoneCollider", true, true, false}, EndCase{"DestroyZone", true, true, true},
                      EndCase{"DisableBallCollider", false, false, false}, EndCase{"DestroyBall", true, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PhysicsTest, DisablingAColliderInsideItsOwnCallbackEndsTheContactOnce) {
  // The bullet pattern: on its first hit it switches its collider off and turns
  // kinematic, inside the callback.
  struct SelfEnding : vq::Component {
    int enters = 0, exits = 0;
    void OnCollisionEnter(const vq::Collision&) override {
      ++enters;
      gameObject().GetComponent<vq::Collider>()->SetEnabled(false);
      gameObject().GetComponent<vq::Rigidbody>()->SetKinematic(true);
    }
    void OnCollisionExit(const vq::Collision&) override { ++exits; }
  };
  vq::GameObject& wall = StaticBox("Wall", {0, 0, 2}, {10, 4, 1});
  auto& wallLog = wall.AddComponent<EventRecorder>();
  vq::GameObject& bullet = Ball("Bullet", {0, 0, 0}, 0.1f);
  auto& self = bullet.AddComponent<SelfEnding>();
  bullet.GetComponent<vq::Rigidbody>()->SetVelocity({0, 0, 8});
  Step(40);
  EXPECT_EQ(self.enters, 1);
  EXPECT_EQ(self.exits, 1) << "both sides hear that the contact ended";
  EXPECT_EQ(wallLog.events, (Events{"Enter Bullet", "Exit Bullet"}));
  const float z = bullet.transform().position().z;
  Step(10);
  EXPECT_EQ(bullet.transform().position().z, z) << "a kinematic body stays where it stopped";
}

TEST_F(PhysicsTest, LayerMatrixKeepsLayersApart) {
  world().SetLayerCollision(3, 4, false);
  vq::GameObject& wall = StaticBox("Wall", {0, 0, 2}, {10, 4, 1});
  wall.SetLayer(4);
  auto& log = wall.AddComponent<EventRecorder>();
  vq::GameObject& ball = Ball("Ball", {0, 0, 0});
  ball.SetLayer(3);
  ball.GetComponent<vq::Rigidbody>()->SetVelocity({0, 0, 5});
  Step(60);
  EXPECT_TRUE(log.events.empty());
  EXPECT_GT(ball.transform().position().z, 4.0f) << "passed through";
  EXPECT_FALSE(world().LayersCollide(4, 3));
  EXPECT_TRUE(world().LayersCollide(3, 3));
}

TEST_F(PhysicsTest, ChildColliderContactsReachTheBodyObject) {
  StaticBox("Wall", {0, 0, 3}, {10, 4, 1});
  vq::GameObject& vehicle = device.CreateObject("Vehicle");
  auto& rb = vehicle.AddComponent<vq::Rigidbody>();
  rb.SetUseGravity(false);
  auto& vehicleLog = vehicle.AddComponent<EventRecorder>();
  vq::GameObject& bumper = device.CreateObject("Bumper", &vehicle);
  bumper.transform().SetLocalPosition({0, 0, 1});
  bumper.AddComponent<vq::BoxCollider>(glm::vec3(1, 1, 0.5f));
  rb.SetVelocity({0, 0, 4});
  Step(40);
  EXPECT_EQ(vehicleLog.Count("Enter Wall"), 1);
  // The bumper (1 ahead of the body, 0.25 deep) is stopped by the wall face at z = 2.5.
  EXPECT_LT(vehicle.transform().position().z, 1.3f);
  EXPECT_GT(vehicle.transform().position().z, 0.8f);
  EXPECT_EQ(bumper.GetComponent<vq::Collider>()->attachedRigidbody(), &rb);
}

}  // namespace
}  // namespace vqtest
