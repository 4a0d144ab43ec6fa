#pragma once
// Bringing a downed vehicle back. Its owning device watches the vehicle's revive zone:
// each physics step a living teammate stays close, it asks the host to advance the
// replicated timer; at 3 seconds the owner revives itself and has the host credit the
// teammate. Every device shows smoke and a revive bar above a downed vehicle.
#include "platform/audio/SoundSource.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class Health;

// The revive bar's text for a fill of 0..1: rounded up, so the first bit of progress
// reads 1%, and 100% only on a full bar.
int RevivePercent(float fill);

class Revive : public vq::NetworkBehaviour {
  void OnCmdReviveTime();
  void OnCmdResetReviveTime();
  void OnCmdRegistreRevive(vq::GameObject* reviverObject);

 public:
  static constexpr float kReviveSeconds = 3.0f;
  // Squared distance within which a teammate in the zone counts (about 5.66 units).
  static constexpr float kReviveSqrDistance = 32.0f;
  static constexpr float kBarBackAlpha = 50.0f / 255.0f;

  std::string_view networkClassName() const override { return "Revive"; }

  // Template settings.
  vq::Ref<Health> health;
  vq::Ref<vq::UiImage> bar;
  vq::Ref<vq::UiImage> healthBar;
  vq::Ref<vq::Text> healthText;
  vq::Ref<vq::ParticleSystem> smoke;
  vq::Ref<vq::SoundSource> deadSound;
  vq::Ref<vq::SoundSource> reviveSound;

  vq::Ref<vq::GameObject> reviver;  // the teammate last seen reviving (owning device)
  vq::SyncVar<float> reviveTime{*this, 0, "reviveTime"};
  bool showReviveBar = false;
  bool isReviveSetup = false;

  VQ_COMMAND(Revive, CmdReviveTime);
  VQ_COMMAND(Revive, CmdResetReviveTime);
  VQ_COMMAND(Revive, CmdRegistreRevive);

  void Update() override;
  void OnTriggerStay(vq::Collider& other) override;

 private:
  void ShowBar(float dt);
  void HideBar(float dt);
};

}  // namespace velquor
