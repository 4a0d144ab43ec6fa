/*
 * Provides interpolation, stepping, smoothing and rotation helpers for scalars, vectors and
 * quaternions. They keep no state between calls; SmoothDamp hands its velocity back through a
 * reference, and the caller must pass the same variable in on the next step. Rotations follow the
 * left-handed convention in which up x forward gives right.
 */
#include "platform/math/MathHelpers.hpp"

#include <algorithm>
#include <cmath>

namespace vq {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// t is clamped, so this never extrapolates: Lerp(10, 20, 1.5) is 20.
float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float t) { return from + (to - from) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself makes the approach end exactly on it. A negative maxDelta never
  // passes this test and moves the value away from the target instead.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

template <class V>
static V MoveTowardsVector(const V& current, const V& target, float maxDelta) {
  const V delta = target - current;
  const float sqr = glm::dot(delta, delta);
  // The sign check is needed because squaring hides it: a maxDelta of -5 would otherwise snap to a
  // target 3 away. The zero check prevents dividing by a zero length.
  if (sqr == 0.0f || (maxDelta >= 0.0f && sqr <= maxDelta * maxDelta)) return target;
  return current + delta / std::sqrt(sqr) * maxDelta;
}

glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDelta) {
  return MoveTowardsVector(current, target, maxDelta);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
  return MoveTowardsVector(current, target, maxDelta);
}

// Closed-form step of a critically damped spring (Game Programming Gems 4, 1.10).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  // Keeps the division for omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.3683, against 0.3679.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTarget = target;
  // A negative maxSpeed means no limit. Otherwise the distance is capped: speed 10 with smoothTime
  // 0.5 lets the spring act on at most 5 units.
  if (maxSpeed >= 0.0f) {
    const float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
  }
  target = current - change;
  // Going from 0 to 10 at rest, with smoothTime 1, deltaTime 0.5 and no speed limit, temp is -10,
  // the new velocity about 7.37 and the result about 2.63.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
    result = originalTarget;
    velocity = deltaTime > 0.0f ? (result - originalTarget) / deltaTime : 0.0f;
  }
  return result;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  glm::vec3 change = current - target;
  const glm::vec3 originalTarget = target;
  // Limits the length rather than each component, so the direction of travel is kept.
  if (maxSpeed >= 0.0f) change = ClampLength(change, maxSpeed * smoothTime);
  const glm::vec3 shiftedTarget = current - change;
  const glm::vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  glm::vec3 result = shiftedTarget + (change + temp) * decay;
  // Never overshoot: if we passed the target, stop on it.
  if (glm::dot(originalTarget - current, result - originalTarget) > 0.0f) {
    result = originalTarget;
    velocity = deltaTime > 0.0f ? (result - originalTarget) / deltaTime : glm::vec3(0.0f);
  }
  return result;
}

glm::quat Nlerp(const glm::quat& from, const glm::quat& to, float t) {
  t = Clamp01(t);
  glm::quat target = to;
  // q and -q are the same rotation; flipping the sign blends along the shorter way round.
  if (glm::dot(from, to) < 0.0f) target = -to;
  glm::quat blended(from.w + (target.w - from.w) * t, from.x + (target.x - from.x) * t,
                    from.y + (target.y - from.y) * t, from.z + (target.z - from.z) * t);
  const float len = glm::length(blended);
  // Unit inputs never blend to a length below about 0.707 after the flip, so this catches zero or
  // NaN input. The negated comparison is what lets NaN in.
  if (!(len > 1e-12f)) return from;
  return blended / len;
}

glm::quat YawRotation(float yawDegrees) { return glm::angleAxis(yawDegrees * kDegToRad, kWorldUp); }

glm::quat EulerRotation(const glm::vec3& degrees) {
  // The rightmost factor acts first: z about the forward axis, then x about the right axis, then y
  // about the up axis.
  return glm::angleAxis(degrees.y * kDegToRad, kWorldUp) * glm::angleAxis(degrees.x * kDegToRad, kWorldRight) *
         glm::angleAxis(degrees.z * kDegToRad, kWorldForward);
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float len = glm::length(forward);
  // A zero or NaN direction gives no facing, so the result is IdentityRotation().
  if (!(len > 1e-6f)) return IdentityRotation();
  const glm::vec3 f = forward / len;
  glm::vec3 right = glm::cross(up, f);  // left-handed: up x forward = right
  // Here up is parallel to forward or zero. For forward (0, 1, 0) the substitute gives right = (1,
  // 0, 0); if forward also lies along z, the next line supplies a fixed axis.
  if (glm::dot(right, right) < 1e-12f) right = glm::cross(glm::vec3(0, 0, -1), f);
  if (glm::dot(right, right) < 1e-12f) right = kWorldRight;
  right = glm::normalize(right);
  // Already unit length, as f and right are perpendicular unit vectors.
  const glm::vec3 realUp = glm::cross(f, right);
  glm::mat3 basis(right, realUp, f);
  return glm::normalize(glm::quat_cast(basis));
}

glm::vec3 ClampLength(const glm::vec3& v, float maxLength) {
  const float sqr = glm::dot(v, v);
  // Comparing squares saves the root for vectors that are short enough, and the second test
  // prevents a division by zero.
  if (sqr > maxLength * maxLength && sqr > 0.0f) return v / std::sqrt(sqr) * maxLength;
  return v;
}

glm::vec2 ClampLength(const glm::vec2& v, float maxLength) {
  const float sqr = glm::dot(v, v);
  // (3, 4) limited to 2.5 has a squared length of 25 against 6.25 and becomes (1.5, 2).
  if (sqr > maxLength * maxLength && sqr > 0.0f) return v / std::sqrt(sqr) * maxLength;
  return v;
}

// For unit quaternions the dot product is the cosine of half the angle between them, so a 10
// degree turn scores about 0.9962 and a higher threshold is stricter.
bool IsIdentity(const glm::quat& q, float threshold) { return glm::dot(q, IdentityRotation()) > threshold; }

}  // namespace vq
