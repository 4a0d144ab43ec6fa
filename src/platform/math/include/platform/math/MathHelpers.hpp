#pragma once
// Engine-style maths on glm used across the game: smoothing, stepping towards a
// target, interpolation, rotations about the world up axis.
//
// World convention: left-handed, +x right, +y up, +z forward. A positive yaw about
// +y turns forward (+z) towards right (+x).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vq {

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 1.0f / 57.29578f;

inline const glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline const glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline const glm::vec3 kWorldRight{1.0f, 0.0f, 0.0f};

inline glm::quat IdentityRotation() { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }

float Clamp01(float value);
float Lerp(float from, float to, float t);  // t clamped to 0..1
glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float t);

// Moves `current` towards `target` by at most `maxDelta`, never overshooting.
float MoveTowards(float current, float target, float maxDelta);
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDelta);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);

// Critically damped spring towards `target` with the given smoothing time (roughly
// the time to reach it). `velocity` is carried between calls and updated in place.
// maxSpeed < 0 means no limit.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = -1.0f);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = -1.0f);

// Component-wise quaternion interpolation the shorter way, normalised, with the
// factor clamped to 0..1. A zero target (all four components 0) leaves `from`.
glm::quat Nlerp(const glm::quat& from, const glm::quat& to, float t);

// Rotation of `yawDegrees` about the world up axis.
glm::quat YawRotation(float yawDegrees);
// Euler angles in degrees applied as yaw (y), then pitch (x), then roll (z).
glm::quat EulerRotation(const glm::vec3& degrees);
// Rotation whose forward axis points along `forward` with `up` as close to up as
// possible. A zero forward gives the identity.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kWorldUp);

glm::vec3 ClampLength(const glm::vec3& v, float maxLength);
glm::vec2 ClampLength(const glm::vec2& v, float maxLength);

// The squared-length tests the game uses instead of square roots.
inline float SqrLength(const glm::vec2& v) { return glm::dot(v, v); }
inline float SqrLength(const glm::vec3& v) { return glm::dot(v, v); }
inline float SqrDistance(const glm::vec3& a, const glm::vec3& b) { return SqrLength(a - b); }
inline bool IsZero(const glm::vec3& v, float sqrEpsilon = 1e-10f) { return SqrLength(v) < sqrEpsilon; }
// True when `q` is (within rounding) the identity rotation.
bool IsIdentity(const glm::quat& q, float threshold = 0.999999f);

}  // namespace vq
