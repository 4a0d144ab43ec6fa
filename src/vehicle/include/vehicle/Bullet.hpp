#pragma once
// A bullet: a plain local object on every device, never networked. Each physics step
// it is pushed along `direction` under a speed cap; at its first collision it ends:
// it turns invisible and stops colliding, lingers while its firing sound plays, then
// goes.
#include <glm/glm.hpp>

#include "platform/audio/SoundSource.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/runtime/Routine.hpp"

namespace velquor {

class Bullet : public vq::Component {
 public:
  static constexpr float kPush = 100.0f;  // impulse per second of flight
  static constexpr float kMaxSpeed = 8.0f;

  // Set by the gun when it fires: true for this device's own vehicle's volleys.
  bool isLocalPlayer = false;
  glm::vec3 direction{0.0f};

  // Template settings.
  vq::Ref<vq::Rigidbody> rb;
  vq::Ref<vq::SphereCollider> sphereCollider;
  vq::Ref<vq::Renderable> meshRenderer;
  vq::Ref<vq::SoundSource> shootSound;  // starts with the bullet

  bool ended() const { return ended_; }

  void FixedUpdate() override;
  void OnCollisionEnter(const vq::Collision& collision) override;

 private:
  vq::Routine Destroy();
  bool ended_ = false;
};

}  // namespace velquor
