/*
 * Moves one vehicle and keeps its look in step on each device. Update reads the input first,
 * because the wheels and the dust of the same frame work from it; the physics step then pushes the
 * body, for the local player only. The local player takes its input from stick or keys and sends
 * it by command, while the other copies read the replicated syncInput. Start enters the vehicle in
 * the roster and OnDestroy takes it out.
 */
#include "vehicle/Player.hpp"

#include <algorithm>
#include <cmath>

#include "StickClamp.hpp"
#include "core/PlayerInputHold.hpp"
#include "core/PlayerList.hpp"
#include "platform/input/Input.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Shoot.hpp"
#include "platform/net/NetworkIdentity.hpp"

namespace velquor {

vq::Ref<Player>& Player::Instance() { return vq::ClassInstance<Player>(); }

void Player::Start() {
  if (isLocalPlayer()) {
    Instance() = this;
    if (JoystickInstance* sticks = JoystickInstance::Instance().get()) leftJoystick = sticks->leftJoystick;
  } else {
    if (vq::GameObject* camera = miniMapCamera.get()) camera->SetActive(false);
    // Only the owner simulates the body; elsewhere it follows the synchronised pose
    // and still pushes what it meets.
    if (vq::Rigidbody* body = rb.get()) body->SetKinematic(true);
  }
  if (PlayerList* roster = PlayerList::Instance().get()) roster->players.push_back(vq::Ref<Player>(this));
}

void Player::Update() {
  PlayerInput();
  Wheel();
  Dust();
}

void Player::FixedUpdate() { Move(); }

void Player::OnDestroy() {
  if (PlayerList* roster = PlayerList::Instance().get()) {
    auto& players = roster->players;
    players.erase(std::remove_if(players.begin(), players.end(),
                                 [this](const vq::Ref<Player>& p) { return p.raw() == this || !p; }),
                  players.end());
  }
}

bool Player::away() const {
  const vq::NetworkIdentity* id = identity();
  return id && id->parked();
}

// Clears the replicated values along with the local ones: a copy that is not the local player's
// reloads its input from syncInput each frame, so zeroing input alone would not last there.
void Player::Still() {
  input = glm::vec2(0.0f);
  syncInput.Set(glm::vec2(0.0f));
  if (Shoot* gun = gameObject().GetComponentInChildren<Shoot>()) {
    gun->input = glm::vec2(0.0f);
    gun->syncInput.Set(glm::vec2(0.0f));
    gun->shoot.Set(false);
  }
}

bool Player::isDown() const {
  const Health* h = health.get();
  return h && h->isDead.value();
}

void Player::PlayerInput() {
  if (isLocalPlayer()) {
    if (Joystick* stick = leftJoystick.get())
      input = stick->Direction();
    else
      input = glm::vec2(0.0f);
    const vq::Input& keys = vq::Input::Of(device());
    if (keys.GetButton("Horizontal") || keys.GetButton("Vertical"))
      input = glm::vec2(keys.GetAxis("Horizontal"), keys.GetAxis("Vertical"));
    // Comes after stick and keys so that it overrides both, and before the command so that the
    // other devices get the zero too.
    if (PlayerInputHeldBack()) input = glm::vec2(0.0f);
    CmdSyncInput(input);
  } else {
    input = syncInput.value();
  }
}

void Player::Wheel() {
  const float dt = device().clock().deltaTime();
  if (vq::SqrLength(input) > 0.0f && !isDown()) {
    if (vq::GameObject* holder = wheelsHolder.get()) {
      // With x as the first argument the angle counts from forward: input (0, 1) gives 0 degrees,
      // (1, 0) gives 90.
      const float yaw = std::atan2(input.x, input.y) * vq::kRadToDeg;
      vq::Transform& t = holder->transform();
      t.SetRotation(vq::Nlerp(t.rotation(), vq::YawRotation(yaw), rotationSpeed * dt));
    }
  }
  glm::vec3 ground = transform().position();
  ground.y = 0.0f;
  const float distance = glm::length(ground - previousPos);
  previousPos = ground;
  const float unscaled = device().clock().unscaledDeltaTime();
  // Distance over unscaled time is the speed, turned at 120 degrees a unit: at normal time scale,
  // 0.5 units roll the wheels 60 degrees. A frame of zero length is skipped, as it would divide by
  // zero.
  if (vq::GameObject* w = wheels.get(); w && unscaled > 0.0f)
    w->transform().RotateLocal(glm::vec3(0.0f, 0.0f, 1.0f), distance / unscaled * 120.0f * dt);
}

void Player::Dust() {
  vq::ParticleSystem* fx = dust.get();
  if (!fx) return;
  if (vq::SqrLength(input) > 0.0f) {
    if (!fx->isPlaying()) fx->Play();
  } else {
    fx->Stop();
  }
}

void Player::Move() {
  if (!isLocalPlayer()) return;
  vq::Rigidbody* body = rb.get();
  if (!body) return;
  const glm::vec3 v = body->velocity();
  // The whole velocity is measured but only x and z are taken from the result, so falling keeps
  // its speed: with a limit of 5, (6, -8, 0) becomes (3, -8, 0).
  const glm::vec3 c = vq::ClampLength(v, maxVelocity);
  body->SetVelocity(glm::vec3(c.x, v.y, c.z));
  if (vq::SqrLength(input) > 0.0f && !isDown()) {
    if (vq::GameObject* holder = wheelsHolder.get()) body->AddForce(holder->transform().forward() * forwardSpeed);
  }
}

// A stick is at most length 1, whatever a device sends.
void Player::OnCmdSyncInput(glm::vec2 value) { syncInput.Set(ClampStick(value)); }

}  // namespace velquor
