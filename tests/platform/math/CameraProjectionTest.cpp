/*
 * Checks a camera's two conversions against each other and against known points: screen pixel to
 * world ray, and world point to screen position with depth. Screen x grows to the right and y
 * upwards, and depth is measured along the view direction. An unrotated camera looks along +z with
 * +x on its right, and the later cases build on that handedness.
 */
#include "platform/math/CameraProjection.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace vq {
namespace {

// Placed off every axis and tilted down, so that swapped axes or signs in either conversion would
// show.
CameraProjection TiltedCamera() {
  CameraProjection camera;
  camera.viewportSize = {1280.0f, 720.0f};
  camera.LookAt({3.0f, 8.0f, -10.0f}, {0.0f, 0.0f, 2.0f});
  return camera;
}

TEST(CameraProjectionTest, PointsOnARayThroughAPixelLandOnThatPixel) {
  const CameraProjection camera = TiltedCamera();
  // The centre, the origin corner, nearly the opposite corner and two points off centre, for a
  // 1280 x 720 viewport.
  const glm::vec2 pixels[] = {{640.0f, 360.0f}, {0.0f, 0.0f}, {1279.0f, 719.0f}, {100.0f, 650.0f}, {1000.0f, 20.0f}};
  for (const glm::vec2& pixel : pixels) {
    const Ray ray = camera.ScreenPointToRay(pixel);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
    // Distance 0 is the ray's own origin, so the round trip must hold there as well as far away.
    for (float distance : {0.0f, 1.0f, 25.0f, 400.0f}) {
      const glm::vec3 screen = camera.WorldToScreenPoint(ray.PointAt(distance));
      EXPECT_NEAR(screen.x, pixel.x, 0.05f) << "pixel " << pixel.x << "," << pixel.y << " at " << distance;
      EXPECT_NEAR(screen.y, pixel.y, 0.05f) << "pixel " << pixel.x << "," << pixel.y << " at " << distance;
      EXPECT_GT(screen.z, 0.0f);
    }
  }
}

TEST(CameraProjectionTest, RayStartsOnTheNearPlane) {
  const CameraProjection camera = TiltedCamera();
  const Ray ray = camera.ScreenPointToRay({640.0f, 360.0f});
  EXPECT_NEAR(camera.WorldToScreenPoint(ray.origin).z, camera.nearPlane, 1e-3f);
  // Pixel 640, 360 is the middle of the viewport, so its ray runs along the view direction.
  EXPECT_NEAR(glm::dot(ray.direction, camera.Forward()), 1.0f, 1e-4f);
}

TEST(CameraProjectionTest, DepthIsDistanceInFrontAndNegativeBehind) {
  CameraProjection camera;
  camera.position = {1.0f, 2.0f, 3.0f};
  // Depth is the z difference here: 13 - 3 = 10 in front, and -2 - 3 = -5 behind.
  EXPECT_NEAR(camera.WorldToScreenPoint({1.0f, 2.0f, 13.0f}).z, 10.0f, 1e-4f);
  EXPECT_NEAR(camera.WorldToScreenPoint({1.0f, 2.0f, -2.0f}).z, -5.0f, 1e-4f);
  const glm::vec3 centre = camera.WorldToScreenPoint({1.0f, 2.0f, 13.0f});
  EXPECT_NEAR(centre.x, camera.viewportSize.x * 0.5f, 1e-3f);
  EXPECT_NEAR(centre.y, camera.viewportSize.y * 0.5f, 1e-3f);
}

TEST(CameraProjectionTest, WorldAxesShowRightAndUpForACameraAlongPlusZ) {
  CameraProjection camera;
  camera.LookAt({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
  const glm::vec3 right = camera.WorldToScreenPoint({2.0f, 0.0f, 0.0f});
  const glm::vec3 up = camera.WorldToScreenPoint({0.0f, 2.0f, 0.0f});
  // The margin of 10 pixels rules out a point that is off centre by mere rounding.
  EXPECT_GT(right.x, camera.viewportSize.x * 0.5f + 10.0f);
  EXPECT_NEAR(right.y, camera.viewportSize.y * 0.5f, 1e-3f);
  EXPECT_GT(up.y, camera.viewportSize.y * 0.5f + 10.0f);
  EXPECT_NEAR(up.x, camera.viewportSize.x * 0.5f, 1e-3f);
}

TEST(CameraProjectionTest, PositiveYawTurnsTheViewTowardsPlusX) {
  CameraProjection camera;
  // A quarter turn about +y carries the forward +z onto +x, and the right-hand +x onto -z.
  camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(camera.Forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(camera.Right().z, -1.0f, 1e-5f);  // turned right, the old forward is now to the left
  EXPECT_GT(camera.WorldToScreenPoint({5.0f, 0.0f, 0.0f}).z, 4.99f);
  // Since right is now -z, a point at z = -1 shows in the right half.
  EXPECT_GT(camera.WorldToScreenPoint({5.0f, 0.0f, -1.0f}).x, camera.viewportSize.x * 0.5f);
}

TEST(CameraProjectionTest, LookAtMatchesTheRotationItSets) {
  CameraProjection camera;
  // Looking along the usual up axis leaves no sideways direction to derive from it, so another up
  // is needed.
  camera.LookAt({0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f});  // straight down: up falls back to +z
  EXPECT_NEAR(camera.Forward().y, -1.0f, 1e-5f);
  const glm::vec3 ahead = camera.WorldToScreenPoint({0.0f, 0.0f, 3.0f});
  EXPECT_GT(ahead.y, camera.viewportSize.y * 0.5f);
  const glm::vec3 right = camera.WorldToScreenPoint({3.0f, 0.0f, 0.0f});
  EXPECT_GT(right.x, camera.viewportSize.x * 0.5f);
}

}  // namespace
}  // namespace vq
