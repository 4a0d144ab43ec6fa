#pragma once
// A pickup that a dying enemy left: a small item that spins and bobs, lies in the
// arena for `lifetime` seconds, flashes during its last 5 and vanishes when it expires
// or when a player drives over it. The host times the expiry; the device whose own
// vehicle touches it claims it, plays its sound, applies its effect through that
// vehicle's PowerUpsHandler and says what it gave in a popup over the vehicle. The host does not arbitrate: two devices
// that both still see the pickup available both take it.
#include <string>

#include "platform/audio/SoundSource.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/runtime/Routine.hpp"

namespace velquor {

class PowerUpsHandler;

class PowerUps : public vq::NetworkBehaviour {
 public:
  // The weapon values equal the weapon index the matching pickup selects in the gun.
  enum class PowerUpType : int {
    Weapon_Shootgun = 0,
    Weapon_Poison = 1,
    Weapon_Lightning = 2,
    Weapon_Ice = 3,
    Weapon_PoisonIce = 4,
    Weapon_Fire = 5,
    Weapon_VioletFire = 6,
    Ammo = 7,
    Health = 8,
    Bomb = 9,
    InstantKill = 10,
    IceBomb = 11,
    PoisonBomb = 12,
  };

  static constexpr float kFlashingSeconds = 5.0f;  // the last seconds of a pickup's life
  static constexpr float kFlashInterval = 0.18f;
  static constexpr float kBobRate = 3.0f;  // radians per second of the bob's sine
  static constexpr float kHiddenSeconds = 2.0f;
  static constexpr float kPopupLighten = 0.3f;  // the popup's colour: the item's, lightened

  std::string_view networkClassName() const override { return "PowerUps"; }

  // Template settings.
  PowerUpType powerUpType = PowerUpType::Ammo;
  float lifetime = 15.0f;  // at least kFlashingSeconds
  float rotateSpeed = 0.0f;
  bool crossClientSound = false;  // true: the pickup sound plays on every device

  vq::SyncVar<bool> isAvailable{*this, 0, "isAvailable", true};
  vq::SyncVar<bool> startFlashing{*this, 1, "startFlashing"};

  bool isFlashing = false;
  bool waitingForDestroy = false;
  float time = 0.0f;

  vq::Ref<vq::Collider> boxCollider;
  vq::Ref<vq::Renderable> colorMesh;
  vq::Ref<vq::Renderable> textureMesh;
  vq::Ref<vq::GameObject> mapIndicator;
  vq::Ref<vq::GameObject> symbol;  // the rest of the item's shape beside colorMesh, hidden with it
  vq::Ref<vq::SoundSource> audioSource;
  std::string bombParticle;  // the explosion template a bomb shows

  void Start() override;
  void Update() override;
  void OnTriggerEnter(vq::Collider& other) override;

  // Hides the pickup and, on the host, removes it once its sound has finished.
  vq::Routine Destroy();

 private:
  vq::Routine Lifetime();
  void Flashing();
  void ApplyEffect(PowerUpsHandler& handler);
};

}  // namespace velquor
