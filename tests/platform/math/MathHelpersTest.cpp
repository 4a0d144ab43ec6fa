/*
 * Checks the vector, rotation and smoothing helpers with values worked out by hand, mostly at
 * their edges: zero vectors, zero steps, steps past the target and blend factors above 1. The
 * smoothing helper keeps its state in a velocity that the caller owns and passes back on each
 * call.
 */
#include <gtest/gtest.h>

#include "platform/math/MathHelpers.hpp"

namespace {

TEST(SmoothDamp, ApproachesWithoutOvershootAndCarriesVelocity) {
  glm::vec3 pos(0.0f), vel(0.0f);
  const glm::vec3 target(5.0f, 0.0f, 0.0f);
  float previous = 0.0f;
  // 120 steps of 1/60 are 2 seconds, over 13 smoothing times of 0.15, so the rest of the way is
  // within the tolerance.
  for (int i = 0; i < 120; ++i) {
    pos = vq::SmoothDamp(pos, target, vel, 0.15f, 1.0f / 60.0f);
    ASSERT_GE(pos.x, previous);  // monotone: a critically damped spring never swings back
    ASSERT_LE(pos.x, 5.0f);
    previous = pos.x;
  }
  EXPECT_NEAR(pos.x, 5.0f, 1e-3f);
  // After one smoothing time a critically damped spring has covered most of the way.
  glm::vec3 p(0.0f), v(0.0f);
  // 9 / 60 = 0.15 seconds, one smoothing time; the bounds below are 50% and 90% of the way to 5.
  for (int i = 0; i < 9; ++i) p = vq::SmoothDamp(p, target, v, 0.15f, 1.0f / 60.0f);
  EXPECT_GT(p.x, 2.5f);
  EXPECT_LT(p.x, 4.5f);
  float f = 0.0f, fv = 0.0f;
  for (int i = 0; i < 120; ++i) f = vq::SmoothDamp(f, -2.0f, fv, 0.1f, 1.0f / 60.0f);
  EXPECT_NEAR(f, -2.0f, 1e-3f);
}

TEST(MoveTowards, StepsByAtMostTheDeltaAndStopsOnTarget) {
  struct Case {
    float current, target, delta, expected;
  };
  // A plain step, a step longer than the way, a step downwards (5 - 2 = 3), and no step when
  // already there.
  for (const Case& c : {Case{0, 10, 3, 3}, Case{0, 10, 30, 10}, Case{5, -5, 2, 3}, Case{1, 1, 0, 1}}) {
    EXPECT_FLOAT_EQ(vq::MoveTowards(c.current, c.target, c.delta), c.expected);
  }
  // (3, 4, 0) has length 5, so a step of 2.5 goes exactly half way and one of 5 lands on the
  // target.
  EXPECT_EQ(vq::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 2.5f), glm::vec3(1.5f, 2.0f, 0.0f));
  EXPECT_EQ(vq::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 5.0f), glm::vec3(3, 4, 0));
}

TEST(Rotations, YawTurnsForwardTowardsRightAndLookRotationFacesItsDirection) {
  const glm::vec3 f90 = vq::YawRotation(90.0f) * vq::kWorldForward;
  EXPECT_NEAR(f90.x, 1.0f, 1e-5f);
  EXPECT_NEAR(f90.z, 0.0f, 1e-5f);
  const glm::vec3 f180 = vq::YawRotation(180.0f) * vq::kWorldForward;
  EXPECT_NEAR(f180.z, -1.0f, 1e-5f);

  const glm::vec3 dir = glm::normalize(glm::vec3(1, 0.5f, -2));
  const glm::quat look = vq::LookRotation(dir);
  const glm::vec3 fwd = look * vq::kWorldForward;
  EXPECT_NEAR(glm::distance(fwd, dir), 0.0f, 1e-5f);
  // Up must stay in the upper half, or the right direction could have been reached upside down.
  EXPECT_GT((look * vq::kWorldUp).y, 0.0f);
  // A zero vector has no direction to face, so the result is no rotation.
  EXPECT_TRUE(vq::IsIdentity(vq::LookRotation(glm::vec3(0))));
}

TEST(Nlerp, TakesTheShorterWayClampsAndIgnoresAZeroTarget) {
  const glm::quat a = vq::YawRotation(10.0f);
  const glm::quat b = -vq::YawRotation(30.0f);  // same rotation, opposite sign
  // A quaternion and its negative are one rotation, but blending them as they stand would take the
  // long way; half way between 10 and 30 degrees must be 20.
  const glm::quat half = vq::Nlerp(a, b, 0.5f);
  EXPECT_NEAR(glm::degrees(glm::angle(half)), 20.0f, 0.01f);
  // Compared with -b, because the result keeps the sign on a's side.
  EXPECT_NEAR(glm::dot(vq::Nlerp(a, b, 7.0f), -b), 1.0f, 1e-5f);  // factor clamped to 1
  const glm::quat zero(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(glm::dot(vq::Nlerp(a, zero, 0.3f), a), 1.0f, 1e-6f);
}

TEST(ClampLength, ClampsTheWholeVector) {
  // The length is sqrt(36 + 144 + 64) = 15.62, so each part is scaled by 10 / 15.62 = 0.64, which
  // keeps the direction: 6 becomes 3.84.
  const glm::vec3 c = vq::ClampLength(glm::vec3(6, -12, 8), 10.0f);
  EXPECT_NEAR(c.x, 3.84f, 1e-2f);
  EXPECT_NEAR(c.y, -7.68f, 1e-2f);
  EXPECT_NEAR(c.z, 5.12f, 1e-2f);
  EXPECT_EQ(vq::ClampLength(glm::vec3(1, 2, 2), 10.0f), glm::vec3(1, 2, 2));
  // Scaling a zero vector by its own length would divide zero by zero.
  EXPECT_EQ(vq::ClampLength(glm::vec2(0, 0), 1.0f), glm::vec2(0, 0));
}

}  // namespace
