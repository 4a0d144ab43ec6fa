// An enemy template's life as every device plays it: the model shown at birth rises
// out of the ground, walks, lunges on an attack and walks on, falls at death (its
// marker hidden, its collider no longer solid) and sinks away. And how big each size
// looks through the game camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "enemies/EnemyAI.hpp"
#include "platform/math/CameraProjection.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "scenes/EnemyLayout.hpp"
#include "scenes/GameScene.hpp"

namespace velquor {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(EnemyTemplates, EverySizeRisesWalksLungesFallsAndSinks) {
  for (const enemy::SizeSpec& size : enemy::kSizes) {
    SCOPED_TRACE(size.templateName);
    vq::Device device("copy", 5);
    vq::Device::Scope scope(device);
    device.log().SetEcho(false);
    RegisterGameContent(device);
    vq::GameObject* o = device.Instantiate(size.templateName, {3, 0, 3});
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->CompareTag("Enemy"));
    EnemyAI* ai = o->GetComponent<EnemyAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(static_cast<int>(ai->enemyType), size.enemyType);
    EXPECT_GT(ai->damage, 0);
    EXPECT_GT(ai->pathFindingRate, 0.0f);
    ai->health.Set(10.0f);
    EXPECT_FALSE(ai->skinnedMesh->enabled()) << "hidden until birth";
    const auto looks = o->GetComponentsInChildren<vq::Renderable>();
    EXPECT_GT(looks.size(), 3u) << "a silhouette of several pieces";
    auto shown = [&looks](const vq::Renderable* r) { return r->enabled() || r->gameObject().name() == "Arrow"; };
    EXPECT_EQ(std::count_if(looks.begin(), looks.end(), shown), 1) << "the pieces wait for the body";

    device.Step(kFrame);
    EXPECT_TRUE(ai->skinnedMesh->enabled());
    EXPECT_TRUE(std::all_of(looks.begin(), looks.end(), shown)) << "every piece rises with the body";
    EXPECT_NEAR(ai->body->transform().localPosition().y, -EnemyAI::kBirthDepth, 0.1f);
    int frames = 1;
    while (!ai->initialized && frames < 200) {
      device.Step(kFrame);
      ++frames;
    }
    EXPECT_NEAR(frames * kFrame, EnemyAI::kBirthDepth / EnemyAI::kRiseSpeed, 2.5f * kFrame);
    device.Step(kFrame);
    EXPECT_TRUE(ai->animator->IsInState("Walk"));

    ai->animator->SetTrigger("Attack");
    device.Step(kFrame);
    EXPECT_TRUE(ai->animator->IsInState("Attack"));
    for (int i = 0; i < 40; ++i) device.Step(kFrame);
    EXPECT_TRUE(ai->animator->IsInState("Walk")) << "the lunge is over";

    ai->health.Set(0.0f);
    device.Step(kFrame);  // the death begins after the frame's updates...
    EXPECT_TRUE(ai->isDead);
    device.Step(kFrame);  // ...and the animator takes it up on the next
    EXPECT_TRUE(ai->animator->IsInState("Dead"));
    EXPECT_FALSE(ai->Arrow->activeSelf());
    EXPECT_TRUE(ai->capsuleCollider->isTrigger());
    EXPECT_TRUE(ai->rb->isKinematic());
    for (int i = 0; i < 5 * 60 + 2; ++i) device.Step(kFrame);
    EXPECT_TRUE(ai->deadDust->isPlaying());
    for (int i = 0; i < 100; ++i) device.Step(kFrame);
    EXPECT_FLOAT_EQ(ai->body->transform().localPosition().y, -EnemyAI::kSinkDepth);
  }
}

// The game camera as the follow rig holds it over a vehicle standing at the origin.
vq::CameraProjection GameCamera(glm::vec2 viewport) {
  vq::CameraProjection camera;
  camera.position = GameSceneLayout::kCameraOffset + GameSceneLayout::kCameraLocalPosition;
  camera.rotation = glm::angleAxis(glm::radians(GameSceneLayout::kCameraPitchDegrees), glm::vec3(1, 0, 0));
  camera.verticalFovDegrees = GameSceneLayout::kCameraFieldOfView;
  camera.viewportSize = viewport;
  return camera;
}

// The width on screen of an enemy's look, from the middles of its pieces' faces: the
// true reach of its round pieces and a little short of its boxes' corners. Nothing
// when any of it is off screen.
std::optional<float> PixelsAcross(vq::GameObject& enemy, const vq::CameraProjection& camera) {
  float left = std::numeric_limits<float>::infinity(), right = -left;
  bool inView = true;
  for (vq::Renderable* look : enemy.GetComponentsInChildren<vq::Renderable>(true)) {
    if (look->gameObject().name() == "Arrow") continue;  // the marker above it, not the enemy
    const glm::mat4 world = look->transform().localToWorld() * glm::translate(glm::mat4(1.0f), look->offset) *
                            glm::scale(glm::mat4(1.0f), look->size);
    for (int axis = 0; axis < 3; ++axis)
      for (float side : {-0.5f, 0.5f}) {
        glm::vec4 face(0.0f, 0.0f, 0.0f, 1.0f);
        face[axis] = side;
        const glm::vec3 screen = camera.WorldToScreenPoint(glm::vec3(world * face));
        inView = inView && screen.x >= 0.0f && screen.x <= camera.viewportSize.x && screen.y >= 0.0f &&
                 screen.y <= camera.viewportSize.y && screen.z > 0.0f;
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
      }
  }
  if (!inView) return std::nullopt;
  return right - left;
}

// The narrowest an enemy of each size looks anywhere within `reach` of the vehicle
// (from 2.5 units, where one touches it, and in view), turned each of `facings`
// (degrees of yaw: 180 faces the camera, 90 is side on).
std::array<float, 3> NarrowestWithin(float reach, glm::vec2 viewport,
                                     std::initializer_list<float> facings = {180.0f, 90.0f}) {
  vq::Device device("sizes", 5);
  vq::Device::Scope scope(device);
  device.log().SetEcho(false);
  RegisterGameContent(device);
  const vq::CameraProjection camera = GameCamera(viewport);
  std::array<float, 3> narrowest{};
  for (std::size_t i = 0; i < enemy::kSizes.size(); ++i) {
    narrowest[i] = std::numeric_limits<float>::infinity();
    vq::GameObject* o = device.Instantiate(enemy::kSizes[i].templateName, glm::vec3(0.0f));
    for (float distance = 2.5f; distance <= reach; distance += 2.5f)
      for (float bearing = 0.0f; bearing < 360.0f; bearing += 30.0f)
        for (float facing : facings) {
          const glm::vec3 at =
              distance * glm::vec3(std::sin(glm::radians(bearing)), 0, std::cos(glm::radians(bearing)));
          o->transform().SetPositionAndRotation(at, glm::angleAxis(glm::radians(facing), glm::vec3(0, 1, 0)));
          if (const auto width = PixelsAcross(*o, camera)) narrowest[i] = std::min(narrowest[i], *width);
        }
  }
  return narrowest;
}

// At 1280x720 a Baby is about 34 pixels across at worst within 10 units of the
// vehicle (side on, at the far edge of that ring) and 40 beside it; a Normal coming
// at the vehicle about 46, a Giant about 70.
TEST(EnemyTemplates, ABabyIsMoreThanThirtyPixelsAcrossNearTheVehicleAndTheSizesStandApart) {
  EXPECT_GE(NarrowestWithin(10.0f, {1280.0f, 720.0f})[0], 30.0f) << "a Baby within 10 units of the vehicle at 1280x720";
  // Coming at the vehicle (facing the camera, roughly), each size is clearly bigger.
  const std::array<float, 3> facing = NarrowestWithin(10.0f, {1280.0f, 720.0f}, {180.0f});
  EXPECT_GE(facing[1], facing[0] * 1.25f) << "a Normal beside a Baby";
  EXPECT_GE(facing[2], facing[1] * 1.3f) << "a Giant beside a Normal";
  // The margin: beside the vehicle a Baby keeps 30 pixels in a window a quarter smaller.
  EXPECT_GE(NarrowestWithin(2.5f, {960.0f, 540.0f})[0], 30.0f);
}

TEST(EnemyTemplates, TheSizesWearColoursFarApart) {
  for (std::size_t a = 0; a < enemy::kSizes.size(); ++a)
    for (std::size_t b = a + 1; b < enemy::kSizes.size(); ++b)
      EXPECT_GT(glm::length(glm::vec3(enemy::kSizes[a].colour - enemy::kSizes[b].colour)), 0.5f)
          << enemy::kSizes[a].templateName << " and " << enemy::kSizes[b].templateName;
}

}  // namespace
}  // namespace velquor
