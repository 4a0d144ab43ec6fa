#pragma once
// Bringing a downed vehicle back. Its owning device watches the vehicle's revive zone:
// each physics step a living teammate stays close, it asks the host to advance the
// replicated timer by one step; at 3 seconds the owner revives itself and has the host
// credit the teammate. Every device shows smoke and a revive bar above a downed vehicle.
//
// The host advances the timer only while the vehicle is down, at most a step per
// physics step for each living teammate near it in its own view (with the lag
// margin), and credits one reviver per completed revive: one that was near while the
// timer grew, once the host's own timer reached 3 during that down.
#include <vector>

#include "core/HostChecks.hpp"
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
  // How far a teammate the downed device sees within reach (the square root of
  // kReviveSqrDistance) may be in the host's view.
  static constexpr float kHelperReach = 5.66f + host_checks::kVehicleLag;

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

  // Host: the vehicle went down; its revive starts from nothing.
  void BeginDown();
  // Host: the timer reached its end during this down, so the vehicle may come up.
  bool reviveCompleted() const { return completed_; }

 private:
  void ShowBar(float dt);
  void HideBar(float dt);
  // Host: living teammates within reach of this vehicle in the host's view; each is
  // noted as a possible reviver of this down.
  int NoteTeammatesNear();
  // Host: a teammate within reach went down within a lag's time, so the downed device
  // may not have heard of it yet.
  bool ATeammateNearWentDownJustNow() const;

  // Host: who was near while the timer grew this down, whether it reached its end, and
  // whether that revive was credited; the timer's steps so far.
  std::vector<vq::Ref<vq::GameObject>> helpers_;
  bool completed_ = false;
  bool credited_ = false;
  // Host: when the host saw this vehicle go down (unscaled seconds; never: far back).
  double downAt_ = -1e9;
  host_checks::Allowance steps_;
};

}  // namespace velquor
