#pragma once
// Carries one node's pose from the device that moves it to every other device and
// smooths it there. Server authority: the host's copy is the truth and the host
// publishes it. Client authority: the owning device sends its pose every frame as
// commands; the host stores it and every other device smooths towards it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/GameObject.hpp"

namespace velquor {

class SyncTransform : public vq::NetworkBehaviour {
  void OnCmdSyncPosition(glm::vec3 position);
  void OnCmdSyncRotation(glm::quat rotation);

 public:
  std::string_view networkClassName() const override { return "SyncTransform"; }
  // A published position outside the world is refused from the host as from a client.
  SyncTransform();

  // Template settings.
  bool clientAuthority = false;
  vq::Ref<vq::GameObject> target;
  float smoothTime = 0.15f;
  float rotationSpeed = 10.0f;
  bool syncPosition = true;
  bool syncRotation = true;
  // A published position farther than this from the origin on any axis is refused:
  // no object of the game goes there, and such a pose would upset the host's physics.
  float worldLimit = 10000.0f;

  // Replicated: the target's world position and local rotation as published. The zero
  // vector and the all-zero quaternion stand for "nothing received yet".
  vq::SyncVar<glm::vec3> networkPosition{*this, 0, "networkPosition", glm::vec3(0.0f)};
  vq::SyncVar<glm::quat> networkRotation{*this, 1, "networkRotation", glm::quat(0.0f, 0.0f, 0.0f, 0.0f)};

  glm::vec3 currentVelocity{0.0f};

  VQ_COMMAND(SyncTransform, CmdSyncPosition);
  VQ_COMMAND(SyncTransform, CmdSyncRotation);

  void Update() override;
  void Server();
  void Client();
  void Movement();
};

}  // namespace velquor
