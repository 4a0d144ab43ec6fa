// Swept bodies: moved by the world itself, they stop at the first solid collider in
// their way with the contact reported to both sides, fly through triggers, do not
// tunnel, are met by what moves into them, and fly as a dynamic body would.
#include <cmath>
#include <functional>

#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

using Events = std::vector<std::string>;

// The first contact a component heard of.
struct FirstContact : vq::Component {
  bool heard = false;
  std::string other;
  glm::vec3 point{0.0f}, normal{0.0f}, relativeVelocity{0.0f};
  void OnCollisionEnter(const vq::Collision& c) override {
    if (heard) return;
    heard = true;
    other = c.gameObject().name();
    relativeVelocity = c.relativeVelocity;
    if (c.contactCount > 0) {
      point = c.contacts[0].point;
      normal = c.contacts[0].normal;
    }
  }
};

class SweptTest : public PhysicsTest {
 protected:
  // A swept sphere without gravity at `position`, flying at `velocity`.
  vq::GameObject& Shot(const std::string& name, const glm::vec3& position, const glm::vec3& velocity,
                       float radius = 0.1f) {
    vq::GameObject& o = Ball(name, position, radius);
    auto* rb = o.GetComponent<vq::Rigidbody>();
    rb->SetSwept(true);
    rb->SetVelocity(velocity);
    return o;
  }
  vq::GameObject& Body(const std::string& name, const glm::vec3& position, bool kinematic, float mass = 1.0f) {
    vq::GameObject& o = device.CreateObject(name);
    o.transform().SetPosition(position);
    o.AddComponent<vq::BoxCollider>(glm::vec3(1.0f));
    vq::BodyDef def;
    def.mass = mass;
    def.useGravity = false;
    def.isKinematic = kinematic;
    o.AddComponent<vq::Rigidbody>(def);
    return o;
  }
};

// Whatever it flies into, static, kinematic or dynamic, box, capsule or mesh, it stops
// touching its near face, and both sides hear of it once with the contact on that face
// and the normal from the thing towards the shot.
TEST_F(SweptTest, AShotStopsAtTheFirstSolidThingWithTheContactOnItsFace) {
  struct Case {
    const char* what;
    std::function<vq::GameObject&()> make;  // something whose near face is at z = 5
  };
  const Case cases[] = {
      {"a static wall",
       [&]() -> vq::GameObject& {
         return StaticBox("Thing", {0, 0, 5.5f}, {4, 4, 1});
       }},
      {"a kinematic body",
       [&]() -> vq::GameObject& {
         return Body("Thing", {0, 0, 5.5f}, true);
       }},
      {"a dynamic body",
       [&]() -> vq::GameObject& {
         return Body("Thing", {0, 0, 5.5f}, false);
       }},
      {"a capsule",
       [&]() -> vq::GameObject& {
         vq::GameObject& o = device.CreateObject("Thing");
         o.transform().SetPosition({0, 0, 5.5f});
         o.AddComponent<vq::CapsuleCollider>(0.5f, 2.0f);
         return o;
       }},
      {"a triangle mesh",
       [&]() -> vq::GameObject& {
         vq::GameObject& o = device.CreateObject("Thing");
         o.AddComponent<vq::MeshCollider>(std::vector<glm::vec3>{{-2, -2, 5}, {2, -2, 5}, {2, 2, 5}, {-2, 2, 5}},
                                          std::vector<int>{0, 1, 2, 0, 2, 3});
         return o;
       }},
      {"the nearer of two walls",
       [&]() -> vq::GameObject& {
         vq::GameObject& thing = StaticBox("Thing", {0, 0, 5.5f}, {4, 4, 1});
         device.CreateObject("Farther", &thing).AddComponent<vq::BoxCollider>(glm::vec3(4, 4, 1), glm::vec3(0, 0, 1));
         return thing;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq::GameObject& thing = c.make();
    auto& thingHeard = thing.AddComponent<FirstContact>();
    auto& thingLog = thing.AddComponent<EventRecorder>();
    vq::GameObject& shot = Shot("Shot", {0, 0, 0}, {0, 0, 7.0f});
    auto& heard = shot.AddComponent<FirstContact>();
    auto& log = shot.AddComponent<EventRecorder>();
    Step(60);
    ASSERT_TRUE(heard.heard);
    EXPECT_EQ(heard.other, "Thing");
    EXPECT_NEAR(shot.transform().position().z, 4.9f, 0.01f) << "touching the face, not short of it or inside";
    EXPECT_NEAR(heard.point.z, 5.0f, 0.01f);
    EXPECT_NEAR(heard.normal.z, -1.0f, 1e-3f) << "from the thing towards the shot";
    EXPECT_NEAR(heard.relativeVelocity.z, 7.0f, 1e-3f) << "at the moment of the hit";
    EXPECT_EQ(log.Count("Enter Thing"), 1);
    EXPECT_EQ(log.Count("Enter Farther"), 0);
    ASSERT_TRUE(thingHeard.heard) << "the other side hears of it too";
    EXPECT_EQ(thingHeard.other, "Shot");
    EXPECT_NEAR(thingHeard.normal.z, 1.0f, 1e-3f) << "from the shot towards the thing";
    EXPECT_EQ(thingLog.Count("Enter Shot"), 1);
    EXPECT_EQ(shot.GetComponent<vq::Rigidbody>()->velocity(), glm::vec3(0.0f)) << "it stopped there";
    device.Destroy(shot);
    device.Destroy(thing);
    Step();
  }
}

// Triggers and layers the matrix keeps apart are flown through without a word.
TEST_F(SweptTest, AShotFliesThroughTriggersAndLayersItDoesNotMeet) {
  vq::GameObject& zone = StaticBox("Zone", {0, 0, 3}, {4, 4, 1}, /*trigger=*/true);
  auto& zoneLog = zone.AddComponent<EventRecorder>();
  vq::GameObject& apart = StaticBox("Apart", {0, 0, 6}, {4, 4, 1});
  apart.SetLayer(4);
  world().SetLayerCollision(3, 4, false);
  vq::GameObject& wall = StaticBox("Wall", {0, 0, 9.5f}, {4, 4, 1});
  vq::GameObject& shot = Shot("Shot", {0, 0, 0}, {0, 0, 10.0f});
  shot.SetLayer(3);
  auto& log = shot.AddComponent<EventRecorder>();
  Step(90);
  EXPECT_EQ(log.Folded(), (Events{"Enter Wall", "Stay Wall"}));
  EXPECT_TRUE(zoneLog.events.empty()) << "a trigger never sees a swept body";
  EXPECT_NEAR(shot.transform().position().z, 8.9f, 0.01f);
  (void)wall;
}

// Fast and thin: a shot flying 3 units a step meets a wall 2 cm thick, which a
// body tested only where it stands would jump over.
TEST_F(SweptTest, AFastShotDoesNotTunnelThroughAThinWall) {
  StaticBox("Wall", {0, 0, 20}, {4, 4, 0.02f});
  for (const float speed : {50.0f, 150.0f, 600.0f}) {
    SCOPED_TRACE(speed);
    vq::GameObject& shot = Shot("Shot", {0, 0, 0}, {0, 0, speed}, 0.05f);
    auto& heard = shot.AddComponent<FirstContact>();
    Step(60);
    EXPECT_TRUE(heard.heard);
    EXPECT_NEAR(shot.transform().position().z, 19.94f, 0.01f);
    device.Destroy(shot);
    Step();
  }
}

// A long step meets what only its ends reach: a wall the shot reaches at the very end of
// its step, and a block beside its path nearer than its radius; a block just out of
// reach is flown past. Along each axis both ways, as the step's start and end swap
// corners of its bounds.
TEST_F(SweptTest, AShotMeetsWhatOnlyTheEdgesOfItsStepReach) {
  struct Case {
    const char* what;
    float lateral;  // the block's near side from the path (< 0: a wall across it)
    bool met;
  };
  const Case cases[] = {
      {"a wall reached at the end of the step", -1.0f, true},
      {"a block beside the path within the radius", 0.08f, true},
      {"a block beside the path out of reach", 0.12f, false},
  };
  const glm::vec3 axes[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  constexpr float kRadius = 0.1f;
  constexpr float kSpeed = 150.0f;  // 3 units a step
  for (const Case& c : cases)
    for (const glm::vec3& along : axes) {
      SCOPED_TRACE(testing::Message() << c.what << ", flying " << along.x << " " << along.y << " " << along.z);
      const glm::vec3 side = along.y != 0.0f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
      const glm::vec3 third = glm::abs(glm::cross(along, side));
      vq::GameObject* block = nullptr;
      // Where the shot's centre comes to rest along its path.
      float stopFrom = 0.0f, stopTo = 0.0f;
      if (c.lateral < 0.0f) {
        // Its near face at 3.05: the shot's front passes it 0.05 before the step ends.
        block = &StaticBox("Block", along * 3.55f, glm::abs(along) + 4.0f * (side + third));
        stopFrom = stopTo = 3.05f - kRadius;
      } else {
        // From 1.5 to 3.5 along the path, its near side `lateral` off it. The shot meets
        // its front edge, rounded by the collision margin: between where a sharp edge
        // would stop it and the block's face.
        block =
            &StaticBox("Block", along * 2.5f + side * (c.lateral + 0.5f), 2.0f * glm::abs(along) + side + 4.0f * third);
        stopFrom = 1.5f - std::sqrt(kRadius * kRadius - c.lateral * c.lateral);
        stopTo = 1.5f;
      }
      vq::GameObject& shot = Shot("Shot", {0, 0, 0}, along * kSpeed, kRadius);
      auto& heard = shot.AddComponent<FirstContact>();
      Step();
      EXPECT_EQ(heard.heard, c.met) << "in the step that reaches it";
      if (c.met) {
        EXPECT_EQ(heard.other, "Block");
        const float stop = glm::dot(shot.transform().position(), along);
        EXPECT_GT(stop, stopFrom - 0.01f);
        EXPECT_LT(stop, stopTo + 0.01f);
      } else {
        Step(2);
        EXPECT_FALSE(heard.heard);
        EXPECT_GT(glm::dot(shot.transform().position(), along), 8.9f);
      }
      device.Destroy(shot);
      device.Destroy(*block);
      Step();
    }
}

// Shots of many sizes in flight at once each stop their own radius short of the wall:
// more sizes than the world shares cast spheres for, and one sized by its object's
// scale, with two shots of each size so shared spheres serve several.
TEST_F(SweptTest, ShotsOfManySizesEachStopTheirOwnRadiusShortOfTheWall) {
  StaticBox("Wall", {0, 0, 5.5f}, {40, 4, 1});
  struct Flying {
    vq::GameObject* shot;
    float radius;
  };
  std::vector<Flying> flying;
  float x = -18.0f;
  for (int i = 0; i < 12; ++i) {
    const float radius = 0.05f + 0.03f * static_cast<float>(i);
    for (int twin = 0; twin < 2; ++twin, x += 1.5f)
      flying.push_back({&Shot("Shot", {x, 0, 0}, {0, 0, 9.0f}, radius), radius});
  }
  vq::GameObject& scaled = device.CreateObject("Scaled");
  scaled.transform().SetPosition({x, 0, 0});
  scaled.transform().SetLocalScale(glm::vec3(3.0f));
  scaled.AddComponent<vq::SphereCollider>(0.1f);
  vq::BodyDef def;
  def.useGravity = false;
  def.swept = true;
  def.velocity = {0, 0, 9.0f};
  scaled.AddComponent<vq::Rigidbody>(def);
  flying.push_back({&scaled, 0.3f});
  Step(60);
  for (const Flying& f : flying) {
    SCOPED_TRACE(testing::Message() << "radius " << f.radius << " at x " << f.shot->transform().position().x);
    EXPECT_NEAR(f.shot->transform().position().z, 5.0f - f.radius, 0.01f);
  }
}

// A shot at rest is met by what moves into it; the contact lasts while they touch and
// ends when the other moves off, and a shot never moves while it touches something.
TEST_F(SweptTest, WhatMovesIntoARestingShotMeetsItUntilItMovesOff) {
  vq::GameObject& shot = Shot("Shot", {0, 0, 0}, {0, 0, 0});
  auto& log = shot.AddComponent<EventRecorder>();
  vq::GameObject& mover = Body("Mover", {0, 0, 3}, true);
  auto& moverLog = mover.AddComponent<EventRecorder>();
  for (int i = 0; i < 20; ++i) {
    mover.transform().SetPosition({0, 0, 3.0f - 0.15f * static_cast<float>(i + 1)});
    Step();
  }
  ASSERT_EQ(log.Count("Enter Mover"), 1);
  EXPECT_EQ(moverLog.Count("Enter Shot"), 1);
  EXPECT_EQ(shot.transform().position(), glm::vec3(0.0f));
  mover.transform().SetPosition({0, 0, 5});
  Step(2);
  EXPECT_EQ(log.Folded(), (Events{"Enter Mover", "Stay Mover", "Exit Mover"}));
  EXPECT_EQ(moverLog.Folded(), (Events{"Enter Shot", "Stay Shot", "Exit Shot"}));
  // Disabling the shot's collider ends a contact at once, as for any collider.
  mover.transform().SetPosition({0, 0, 0.5f});
  Step();
  shot.GetComponent<vq::SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(log.events.back(), "Exit Mover");
}

// In free flight a swept body moves exactly as a dynamic body would: gravity, drag,
// forces of every mode and the speed a script sets.
TEST_F(SweptTest, AShotFliesExactlyAsADynamicBodyWould) {
  struct Case {
    const char* what;
    bool gravity;
    float drag;
    vq::ForceMode mode;
    glm::vec3 force;
  };
  const Case cases[] = {
      {"gravity alone", true, 0.0f, vq::ForceMode::Force, {0, 0, 0}},
      {"an impulse each step, no gravity", false, 0.0f, vq::ForceMode::Impulse, {0.3f, 0, 1.7f}},
      {"a force against drag", false, 0.8f, vq::ForceMode::Force, {2, 1, 0}},
      {"acceleration with gravity and drag", true, 0.3f, vq::ForceMode::Acceleration, {0, 4, 3}},
      {"velocity changes", false, 0.1f, vq::ForceMode::VelocityChange, {0.01f, 0, 0.02f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    glm::vec3 position[2], velocity[2];
    for (const bool swept : {false, true}) {
      vq::GameObject& o = Ball("Flier", {1, 20, -3}, 0.1f, 2.5f);
      auto* rb = o.GetComponent<vq::Rigidbody>();
      rb->SetUseGravity(c.gravity);
      rb->SetDrag(c.drag);
      rb->SetSwept(swept);
      rb->SetVelocity({1, 2, 3});
      for (int i = 0; i < 40; ++i) {
        rb->AddForce(c.force, c.mode);
        world().FixedStep(kStep);
      }
      position[swept] = o.transform().position();
      velocity[swept] = rb->velocity();
      EXPECT_EQ(rb->position(), position[swept]);
      device.Destroy(o);
      Step();
    }
    EXPECT_EQ(position[1], position[0]);
    EXPECT_EQ(velocity[1], velocity[0]);
    EXPECT_NE(position[1], glm::vec3(1, 20, -3));
  }
}

// A dynamic body hit takes the shot's momentum along the normal, as a contact without
// bounce gives it; a kinematic one is not moved.
TEST_F(SweptTest, AShotPushesADynamicBodyItHitsAndNotAKinematicOne) {
  vq::GameObject& crate = Body("Crate", {0, 0, 2.5f}, false, 4.0f);
  vq::GameObject& post = Body("Post", {5, 0, 2.5f}, true);
  Shot("Shot", {0, 0, 0}, {0, 0, 10});
  Shot("Other", {5, 0, 0}, {0, 0, 10});
  Step(30);
  // 1 x 10 / (1 + 4): the crate moves on at 2 units a second.
  EXPECT_NEAR(crate.GetComponent<vq::Rigidbody>()->velocity().z, 2.0f, 1e-3f);
  EXPECT_NEAR(crate.GetComponent<vq::Rigidbody>()->velocity().x, 0.0f, 1e-3f);
  EXPECT_EQ(post.transform().position(), glm::vec3(5, 0, 2.5f));
}

// Game code may move a shot or change its layer between steps: a move is a teleport
// (nothing between the two places is met) and a new layer meets what it meets.
TEST_F(SweptTest, AMoveByGameCodeIsATeleportAndANewLayerCountsAtTheNextStep) {
  StaticBox("Wall", {0, 0, 3}, {4, 4, 1});
  vq::GameObject& apart = StaticBox("Apart", {0, 0, 8}, {4, 4, 1});
  apart.SetLayer(4);
  world().SetLayerCollision(3, 4, false);
  vq::GameObject& shot = Shot("Shot", {0, 0, 0}, {0, 0, 5});
  auto& log = shot.AddComponent<EventRecorder>();
  Step(10);
  shot.transform().SetPosition({0, 0, 5});  // past the wall
  Step(10);
  EXPECT_TRUE(log.events.empty()) << "the wall lay between the two places, not on the way";
  EXPECT_GT(shot.transform().position().z, 5.5f);
  ASSERT_LT(shot.transform().position().z, 7.4f);
  shot.SetLayer(3);
  Step(40);
  EXPECT_TRUE(log.events.empty()) << "the new layer does not meet the second wall's";
  EXPECT_GT(shot.transform().position().z, 9.5f);
}

}  // namespace
}  // namespace vqtest
