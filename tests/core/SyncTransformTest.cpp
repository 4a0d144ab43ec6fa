/*
 * Checks how a SyncTransform copy follows a published pose, first on a single device and then
 * across a networked bed. The single-device tests write networkPosition and networkRotation
 * straight into the component, step frames and read the transform back, so no command is involved.
 * The networked test has the owning client send rotations by command, then looks at what the host
 * stored and what the devices show. A rotation that is not of unit length must never reach a
 * transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/SyncTransform.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "support/NetSampleBehaviours.hpp"
#include "support/NetTestbed.hpp"

namespace velquor {
namespace {

// A copy on a device that neither owns nor hosts the object: every frame it smooths
// towards the published pose.
struct RemoteCopy {
  // Declaration order matters: the scope needs a constructed device, and the object and its
  // component are created while that scope is open. Destruction runs in reverse, so the scope
  // closes before the device goes.
  vq::Device dev{"client"};
  vq::Device::Scope scope{dev};
  vq::GameObject& object = dev.CreateObject("copy");
  SyncTransform& sync = object.AddComponent<SyncTransform>();

  RemoteCopy() {
    sync.target = object;
    // The distances in MoveCase are measured from this point.
    object.transform().SetPosition({1, 0, 1});
  }
  void Frame() { dev.Step(1.0f / 60.0f); }
  glm::vec3 position() const { return object.transform().position(); }
};

// Nothing is Set here, so neither the position nor the 30 degree yaw may drift towards the fields'
// initial values.
TEST(SyncTransformMovement, StaysAtItsSpawnPoseUntilAValueArrives) {
  RemoteCopy c;
  const glm::quat spawnRotation = vq::YawRotation(30.0f);
  c.object.transform().SetRotation(spawnRotation);
  for (int i = 0; i < 10; ++i) c.Frame();
  EXPECT_EQ(c.position(), glm::vec3(1, 0, 1));
  EXPECT_NEAR(glm::dot(c.object.transform().rotation(), spawnRotation), 1.0f, 1e-6f);
}

struct MoveCase {
  const char* name;
  glm::vec3 published;
  bool snaps;  // reaches the published position in one frame
};

class SyncTransformMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SyncTransformMove, SnapsFarMovesAndGlidesNearOnes) {
  const MoveCase& c = GetParam();
  RemoteCopy copy;
  const glm::quat published = vq::YawRotation(90.0f);
  copy.sync.networkPosition.Set(c.published);
  copy.sync.networkRotation.Set(published);
  // A single frame tells the two apart: a snap is complete by now, a glide has only begun.
  copy.Frame();
  const float left = glm::distance(copy.position(), c.published);
  if (c.snaps) {
    EXPECT_LT(left, 1e-4f);
    // The snap takes the rotation with it.
    EXPECT_NEAR(std::abs(glm::dot(copy.object.transform().localRotation(), published)), 1.0f, 1e-4f);
  } else {
    EXPECT_GT(left, 0.5f);                                            // no snap
    EXPECT_LT(left, glm::distance(glm::vec3(1, 0, 1), c.published));  // but on its way
    // Two more seconds at 60 frames a second let the glide close the remaining gap.
    for (int i = 0; i < 120; ++i) copy.Frame();
    EXPECT_LT(glm::distance(copy.position(), c.published), 1e-3f);
  }
}

// The two close cases bracket the snap limit: from z = 1, 8.08 is 7.08 units away (square about
// 50.1) and snaps, while 8.05 is 7.05 away (square about 49.7) and glides.
INSTANTIATE_TEST_SUITE_P(Distances, SyncTransformMove,
                         ::testing::Values(MoveCase{"teleport_10_units", {11, 0, 1}, true},
                                           MoveCase{"just_over_7_07", {1, 0, 8.08f}, true},
                                           MoveCase{"move_5_units", {6, 0, 1}, false},
                                           MoveCase{"just_under_7_07", {1, 0, 8.05f}, false}),
                         [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST(SyncTransformMovement, RotationIsNotCarriedWhenSwitchedOffOrIdentity) {
  RemoteCopy c;
  const glm::quat start = vq::YawRotation(45.0f);
  c.object.transform().SetRotation(start);
  c.sync.networkRotation.Set(vq::IdentityRotation());
  c.Frame();
  EXPECT_NEAR(glm::dot(c.object.transform().rotation(), start), 1.0f, 1e-6f);

  // The next value is a real rotation, not identity, so only this switch can keep the copy at 45
  // degrees.
  c.sync.syncRotation = false;
  c.sync.networkRotation.Set(vq::YawRotation(-90.0f));
  for (int i = 0; i < 30; ++i) c.Frame();
  EXPECT_NEAR(glm::dot(c.object.transform().rotation(), start), 1.0f, 1e-6f);
}

TEST(SyncTransformMovement, AFarSnapBeforeAnyRotationKeepsAValidRotation) {
  // The all-zero "nothing published" rotation is not a rotation: a snap must not
  // write it into the node.
  RemoteCopy c;
  // About 19 units from the start, well past the snap limit, with networkRotation left unset.
  c.sync.networkPosition.Set({20, 0, 0});
  c.Frame();
  const glm::quat q = c.object.transform().rotation();
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  EXPECT_NEAR(c.position().x, 20.0f, 1e-4f);
}

// A marker whose pose its owner (client 0) publishes by command; the host and client 1
// smooth their copies towards what the host stored.
constexpr const char* kMarkerTemplate = "PoseMarker";

vqtest::NetTestbedOptions MarkerBed() {
  vqtest::NetTestbedOptions o;
  o.clients = 2;
  o.setUp = [](vq::Device& d) {
    vqtest::RegisterSampleContent(d);
    d.templates().Register(kMarkerTemplate, [](vq::GameObject& root) {
      root.AddComponent<vq::NetworkIdentity>();
      auto& sync = root.AddComponent<SyncTransform>();
      sync.clientAuthority = true;
      sync.target = root;
      sync.syncInterval = 0.0f;
    });
  };
  return o;
}

// The tolerance is tight enough to prove normalising: (0.7072, 0, 0.7072, 0) has length about
// 1.00013 and fails here unless the host rescaled it.
bool IsUnitRotation(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         std::abs(glm::length(q) - 1.0f) < 1e-4f;
}

TEST(SyncTransformRotationCommand, HostileValuesLeaveEveryCopyAValidPose) {
  // Squaring 1e30 overflows a float to infinity and squaring the smallest denormal gives zero, so
  // neither length can be used to normalise.
  const float big = 1e30f;
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* name;
    glm::quat sent;  // w, x, y, z
    bool stored;     // the host keeps it (normalised)
  };
  const Case cases[] = {
      {"huge components", glm::quat(-big, big, big, big), false},
      {"largest floats", glm::quat(std::numeric_limits<float>::max(), 0, 0, 0), false},
      {"all zero", glm::quat(0, 0, 0, 0), false},
      {"denormals", glm::quat(tiny, tiny, tiny, tiny), false},
      {"twice unit length", glm::quat(2, 0, 0, 0), false},
      {"slightly long unit yaw", glm::quat(0.7072f, 0, 0.7072f, 0), true},
      {"unit yaw", vq::YawRotation(-60.0f), true},
  };
  vqtest::NetTestbed bed(MarkerBed());
  ASSERT_TRUE(bed.StartAll());
  vq::ConnectionId owner = vq::kNoConnection;
  // Finds client 0's connection as the host knows it, by matching the netId of each remote
  // connection's player with that of the client's own vehicle.
  for (vq::ConnectionId c : bed.Net(bed.host()).connections())
    if (c != vq::kLocalConnection && bed.Net(bed.host()).playerOf(c) &&
        bed.Net(bed.host()).playerOf(c)->netId() == bed.LocalVehicle(bed.client(0))->netId())
      owner = c;
  std::uint32_t marker = 0;
  {
    vq::Device::Scope scope(bed.host());
    vq::GameObject* object =
        bed.Net(bed.host()).SpawnFromTemplate(kMarkerTemplate, {1, 0, 1}, vq::YawRotation(30.0f), owner);
    ASSERT_NE(object, nullptr);
    marker = object->GetComponent<vq::NetworkIdentity>()->netId();
  }
  ASSERT_TRUE(bed.StepUntil([&] { return vqtest::NetTestbed::Find(bed.client(1), marker) != nullptr; }, 60));

  for (const Case& c : cases) {
    SyncTransform* onHost = vqtest::NetTestbed::FindBehaviour<SyncTransform>(bed.host(), marker);
    // Read before the command goes out, so a refused value can be compared exactly with what the
    // host held.
    const glm::quat before = onHost->networkRotation.value();
    {
      vq::Device::Scope scope(bed.client(0));
      vqtest::NetTestbed::FindBehaviour<SyncTransform>(bed.client(0), marker)->CmdSyncRotation(c.sent);
    }
    bed.StepFrames(20);
    const glm::quat stored = onHost->networkRotation.value();
    if (c.stored) {
      EXPECT_TRUE(IsUnitRotation(stored)) << c.name;
      // The absolute value is taken because q and -q are the same rotation.
      EXPECT_NEAR(std::abs(glm::dot(stored, glm::normalize(c.sent))), 1.0f, 1e-5f) << c.name;
    } else {
      EXPECT_EQ(stored, before) << c.name << ": the host keeps the last good rotation";
    }
    // The shown rotation must be valid on each device, but the published value may also be all
    // zero, which means nothing has been published there.
    for (const auto& device : bed.devices()) {
      SyncTransform* copy = vqtest::NetTestbed::FindBehaviour<SyncTransform>(*device, marker);
      ASSERT_NE(copy, nullptr) << c.name;
      EXPECT_TRUE(IsUnitRotation(copy->transform().rotation())) << c.name << " on " << device->name();
      const glm::quat published = copy->networkRotation.value();
      EXPECT_TRUE(IsUnitRotation(published) || published == glm::quat(0, 0, 0, 0))
          << c.name << " on " << device->name();
    }
  }
  // Checked once after the loop, so it shows that a refusal was logged, not that each refused case
  // logged one.
  EXPECT_TRUE(bed.host().log().Contains(vq::LogLevel::Warning, "a rotation that is not of unit length"));
}

}  // namespace
}  // namespace velquor
