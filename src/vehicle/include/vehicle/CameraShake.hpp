#pragma once
// A shake of the game camera, on top of wherever the follow rig put it. Each shake
// fades in, then out, and moves the camera by smooth noise: its magnitude sets how far
// (position and angle), its roughness how fast the noise runs. Shakes add up. It sits
// on the camera under the follow rig, so it runs after the rig has moved.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/runtime/Component.hpp"

namespace velquor {

class CameraShake : public vq::Component {
 public:
  // One unit of magnitude moves the camera this far and turns it this many degrees.
  static constexpr glm::vec3 kPositionInfluence{0.15f, 0.15f, 0.15f};
  static constexpr glm::vec3 kRotationInfluence{1.0f, 1.0f, 1.0f};

  static vq::Ref<CameraShake>& Instance();

  void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  bool shaking() const { return !shakes_.empty(); }
  // This frame's displacement from the camera's resting pose.
  const glm::vec3& positionOffset() const { return positionOffset_; }
  const glm::vec3& rotationOffset() const { return rotationOffset_; }  // degrees about x, y, z

  void Awake() override;
  void LateUpdate() override;

 private:
  struct Shake {
    float magnitude;
    float roughness;
    float fadeInTime;
    float fadeOutTime;
    float fade = 0.0f;  // 0 .. 1
    bool fadingOut = false;
    float tick;  // where in the noise this shake is
  };
  static glm::vec3 Noise(float tick);
  static constexpr float kNoiseSpacing = 97.3f;

  std::vector<Shake> shakes_;
  glm::vec3 restPosition_{0.0f};
  glm::quat restRotation_{1, 0, 0, 0};
  glm::vec3 positionOffset_{0.0f};
  glm::vec3 rotationOffset_{0.0f};
  int started_ = 0;
};

}  // namespace velquor
