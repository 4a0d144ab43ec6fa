#pragma once
// A player's vehicle: reads the driving stick on its owning device, reports it to the
// host, pushes the body, turns the wheel assembly towards the stick, spins the wheels
// by the distance travelled and raises dust while the stick is held. The body is
// simulated only on the owning device; the other devices see the pose through the
// vehicle's client-authority SyncTransform and know the stick through `syncInput`.
#include <glm/glm.hpp>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/ParticleSystem.hpp"

namespace velquor {

class Health;
class Joystick;

class Player : public vq::NetworkBehaviour {
  void OnCmdSyncInput(glm::vec2 value);

 public:
  std::string_view networkClassName() const override { return "Player"; }
  // The local player's vehicle on this device.
  static vq::Ref<Player>& Instance();

  // Template settings.
  vq::Ref<vq::Rigidbody> rb;
  vq::Ref<vq::GameObject> wheelsHolder;
  vq::Ref<vq::GameObject> wheels;
  vq::Ref<vq::ParticleSystem> dust;
  vq::Ref<vq::GameObject> miniMapCamera;
  vq::Ref<Health> health;
  float rotationSpeed = 0.0f;
  float maxVelocity = 0.0f;
  float forwardSpeed = 0.0f;

  vq::Ref<Joystick> leftJoystick;  // the local player's driving stick
  glm::vec2 input{0.0f};
  vq::SyncVar<glm::vec2> syncInput{*this, 0, "syncInput"};
  glm::vec3 previousPos{0.0f};

  VQ_COMMAND(Player, CmdSyncInput);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Host: the device of this vehicle dropped and the vehicle waits for it (parked):
  // it is out of play, neither a target nor a vehicle that keeps the round going.
  bool away() const;
  // Host: lets go of the parked vehicle's sticks and trigger, so no device keeps
  // driving or firing it while its own device is gone.
  void Still();

  void PlayerInput();
  void Wheel();
  void Dust();
  void Move();

 private:
  bool isDown() const;
};

}  // namespace velquor
