#pragma once
// Keeps the camera rig on the local vehicle with a smoothing time that eases from a
// loose start to steady following, and keeps the sound listener above the vehicle.
// Runs after every other per-frame update.
#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"

namespace velquor {

class CameraFollow : public vq::Component {
 public:
  static vq::Ref<CameraFollow>& instance();

  vq::Ref<vq::GameObject> audioListener;
  glm::vec3 offset{0.0f};
  float startDamping = 1.0f;
  float damping = 0.2f;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  float runtimeDamping = 0.0f;
  glm::vec3 velocity{0.0f};
};

}  // namespace velquor
