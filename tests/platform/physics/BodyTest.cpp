// Bodies: forces, impulses, velocity caps, kinematic bodies, teleports, constraints.
#include <glm/gtc/quaternion.hpp>

#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

// The vehicle's drive: cap the horizontal speed every fixed step, then push.
struct CappedDrive : vq::Component {
  float maxVelocity = 10.0f;
  float forwardForce = 200.0f;
  void FixedUpdate() override {
    auto* rb = gameObject().GetComponent<vq::Rigidbody>();
    const glm::vec3 v = rb->velocity();
    glm::vec3 c = v;
    const float len = glm::length(v);
    if (len > maxVelocity) c = v / len * maxVelocity;
    rb->SetVelocity({c.x, v.y, c.z});
    rb->AddForce(glm::vec3(0, 0, 1) * forwardForce);
  }
};

TEST_F(PhysicsTest, ContinuousForceIsScaledByStepAndMassAndReachesTheCap) {
  vq::GameObject& car = Ball("Car", {0, 0, 0}, 0.5f, /*mass=*/4.0f);
  auto& drive = car.AddComponent<CappedDrive>();
  auto* rb = car.GetComponent<vq::Rigidbody>();
  Step();
  // One step of 200 N on 4 kg for 0.02 s: 1 unit per second.
  EXPECT_NEAR(rb->velocity().z, 200.0f / 4.0f * kStep, 1e-5f);
  float peak = 0.0f;
  for (int i = 0; i < 200; ++i) {
    Step();
    peak = std::max(peak, rb->velocity().z);
  }
  // Capped before each push, so the speed settles at the cap plus one step's push.
  const float settle = drive.maxVelocity + 200.0f / 4.0f * kStep;
  EXPECT_NEAR(rb->velocity().z, settle, 1e-4f);
  EXPECT_LE(peak, settle + 1e-4f);
}

TEST_F(PhysicsTest, ImpulseChangesVelocityAtOnce) {
  vq::GameObject& bullet = Ball("Bullet", {0, 0, 0}, 0.1f, /*mass=*/1.0f);
  auto* rb = bullet.GetComponent<vq::Rigidbody>();
  Step();
  rb->AddForce(glm::vec3(0, 0, 1) * 100.0f * kStep, vq::ForceMode::Impulse);
  EXPECT_FLOAT_EQ(rb->velocity().z, 2.0f) << "no step needed";
  rb->SetMass(4.0f);
  rb->AddForce(glm::vec3(0, 0, 4), vq::ForceMode::Impulse);
  EXPECT_FLOAT_EQ(rb->velocity().z, 3.0f) << "divided by the mass";
  rb->AddForce(glm::vec3(0, 0, 1), vq::ForceMode::VelocityChange);
  EXPECT_FLOAT_EQ(rb->velocity().z, 4.0f) << "mass ignored";
}

TEST_F(PhysicsTest, GravityActsUnlessSwitchedOff) {
  vq::GameObject& falling = Ball("Falling", {0, 10, 0});
  falling.GetComponent<vq::Rigidbody>()->SetUseGravity(true);
  vq::GameObject& floating = Ball("Floating", {5, 10, 0});
  Step(50);
  EXPECT_NEAR(falling.GetComponent<vq::Rigidbody>()->velocity().y, -9.81f, 0.01f);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 10.0f);
}

TEST_F(PhysicsTest, KinematicBodyIsNotMovedByContactsButPushes) {
  vq::GameObject& block = device.CreateObject("Block");
  block.transform().SetPosition({0, 0, 2});
  block.AddComponent<vq::BoxCollider>(glm::vec3(2, 2, 1));
  block.AddComponent<vq::Rigidbody>().SetKinematic(true);
  auto& blockLog = block.AddComponent<EventRecorder>();
  vq::GameObject& ball = Ball("Ball", {0, 0, 0}, 0.5f, 50.0f);
  ball.GetComponent<vq::Rigidbody>()->SetVelocity({0, 0, 10});
  Step(40);
  EXPECT_EQ(block.transform().position(), glm::vec3(0, 0, 2));
  EXPECT_EQ(blockLog.Count("Enter Ball"), 1);
  EXPECT_LT(ball.transform().position().z, 1.1f);

  // Moving the kinematic block through its transform shoves the ball.
  for (int i = 0; i < 30; ++i) {
    block.transform().Translate({0, 0, -0.1f});
    Step();
  }
  EXPECT_NEAR(block.transform().position().z, -1.0f, 1e-4f);
  EXPECT_LT(ball.transform().position().z, -1.4f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsADynamicBodyAndKeepsItsVelocity) {
  vq::GameObject& ball = Ball("Ball", {0, 0, 0});
  auto* rb = ball.GetComponent<vq::Rigidbody>();
  rb->SetVelocity({1, 0, 0});
  Step();
  ball.transform().SetPosition({10, 0, 0});
  Step();
  EXPECT_NEAR(ball.transform().position().x, 10.0f + kStep, 1e-5f);
  EXPECT_FLOAT_EQ(rb->velocity().x, 1.0f);
  EXPECT_NEAR(rb->position().x, 10.0f + kStep, 1e-5f);
}

TEST_F(PhysicsTest, SwitchingKinematicOnAndOffKeepsThePose) {
  vq::GameObject& enemy = Ball("Enemy", {0, 0, 0});
  auto* rb = enemy.GetComponent<vq::Rigidbody>();
  rb->SetVelocity({2, 0, 0});
  Step(10);
  rb->SetKinematic(true);
  const glm::vec3 held = enemy.transform().position();
  Step(10);
  EXPECT_EQ(enemy.transform().position(), held);
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
  enemy.transform().SetPosition({5, 0, 0});  // the path-finding agent moves it
  Step();
  rb->SetKinematic(false);
  Step();
  EXPECT_EQ(enemy.transform().position(), glm::vec3(5, 0, 0));
}

TEST_F(PhysicsTest, RotationConstraintsKeepAVehicleUpright) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  vq::GameObject& car = device.CreateObject("Car");
  car.transform().SetPosition({0, 0.6f, 0});
  car.AddComponent<vq::BoxCollider>(glm::vec3(1, 1, 2));
  auto& rb = car.AddComponent<vq::Rigidbody>();
  rb.SetConstraints(vq::kFreezeRotationX | vq::kFreezeRotationZ);
  // An off-centre blow would tip it over.
  rb.SetAngularVelocity({5, 0, 5});
  Step(30);
  const glm::vec3 up = car.transform().up();
  EXPECT_GT(up.y, 0.999f);
}

TEST_F(PhysicsTest, DragSlowsABodyDown) {
  vq::GameObject& ball = Ball("Ball", {0, 0, 0});
  auto* rb = ball.GetComponent<vq::Rigidbody>();
  rb->SetDrag(1.0f);
  rb->SetVelocity({0, 0, 10});
  Step(50);
  EXPECT_NEAR(rb->velocity().z, 10.0f * std::pow(1.0f - kStep, 50.0f), 1e-3f);
}

TEST_F(PhysicsTest, SettingsMadeBeforeWakingApplyWhenTheBodyWakes) {
  device.templates().Register("Pellet", [](vq::GameObject& root) {
    root.AddComponent<vq::SphereCollider>(0.1f);
    auto& rb = root.AddComponent<vq::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetMass(2.0f);
    rb.SetVelocity({0, 0, 3});
  });
  vq::GameObject* pellet = device.Instantiate("Pellet", {1, 2, 3});
  ASSERT_NE(pellet, nullptr);
  Step();
  EXPECT_NEAR(pellet->transform().position().z, 3.0f + 3.0f * kStep, 1e-5f);
  EXPECT_EQ(world().bodyCount(), 1);
  EXPECT_EQ(world().colliderCount(), 1);
  device.Destroy(*pellet);
  EXPECT_EQ(world().bodyCount(), 0);
  EXPECT_EQ(world().colliderCount(), 0);
}

// A body whose one collider sits above its origin (a capsule standing on its feet):
// upright or free to turn, it rests on the ground with its feet at the object's
// origin, reports that pose, and keeps it when the rotation is freed or frozen later.
TEST_F(PhysicsTest, AColliderAboveItsBodysOriginRestsFeetOnTheGroundUprightOrFree) {
  StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
  const bool upright[] = {true, false};
  for (bool frozen : upright) {
    vq::GameObject& o = device.CreateObject(frozen ? "Upright" : "Free");
    o.transform().SetPosition({frozen ? -3.0f : 3.0f, 0.5f, 0});
    o.AddComponent<vq::CapsuleCollider>(0.4f, 1.6f, glm::vec3(0, 0.8f, 0));
    auto& rb = o.AddComponent<vq::Rigidbody>();
    rb.SetMass(2.0f);
    if (frozen) rb.SetConstraints(vq::kFreezeRotation);
    Step(150);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 0.05f) << o.name() << ": its feet on the ground";
    EXPECT_NEAR(rb.position().y, o.transform().position().y, 1e-4f) << o.name() << ": the body's pose is the object's";
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f) << o.name();
    // The other way round: freed (or frozen) now, it stays where it stands.
    rb.SetConstraints(frozen ? 0u : vq::kFreezeRotation);
    const glm::vec3 before = o.transform().position();
    Step(50);
    EXPECT_LT(glm::distance(o.transform().position(), before), 0.05f) << o.name();
  }
}

// A kinematic body with nothing solid left (its collider switched off) touches nothing
// and still reports the velocity of its moves; made solid again, it pushes.
TEST_F(PhysicsTest, AKinematicBodyWithoutSolidCollidersStillReportsItsMotion) {
  vq::GameObject& ball = Ball("Ball", {0, 0, 0});
  auto& rb = *ball.GetComponent<vq::Rigidbody>();
  auto& collider = *ball.GetComponent<vq::SphereCollider>();
  rb.SetKinematic(true);
  collider.SetEnabled(false);
  vq::GameObject& other = Ball("Other", {1.0f, 0, 0});
  auto& recorder = other.AddComponent<EventRecorder>();
  for (int i = 1; i <= 10; ++i) {
    ball.transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
    Step();
  }
  EXPECT_NEAR(rb.velocity().x, 0.1f / kStep, 1e-3f);
  EXPECT_TRUE(recorder.events.empty()) << "it passed through: nothing of it is solid";
  collider.SetEnabled(true);
  ball.transform().SetPosition({0.5f, 0, 0});
  Step();
  ball.transform().SetPosition({0.7f, 0, 0});
  Step(2);
  EXPECT_EQ(recorder.Count("Enter Ball"), 1);
}

}  // namespace
}  // namespace vqtest
