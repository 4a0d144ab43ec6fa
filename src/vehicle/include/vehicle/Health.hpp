#pragma once
// A vehicle's health. The points live on the owning device, where enemies take them
// off; at zero the vehicle is down. Being down is the one part every device shares
// (`isDead`): it stops driving and firing, shows the revive bar and counts towards the
// end of the round. A teammate's revive brings the vehicle back with 50 points.
// The host counts one down per down, and brings a vehicle up only after a revive its
// own timer completed.
#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class PlayerStats;
class Revive;

class Health : public vq::NetworkBehaviour {
  void OnCmdSyncState(bool value);

 public:
  // Health points after a revive, whatever the cap.
  static constexpr int kRevivedHealth = 50;

  std::string_view networkClassName() const override { return "Health"; }
  // The local vehicle's health on this device.
  static vq::Ref<Health>& Instance();

  // Template settings (the template starts at full health).
  int maxHealth = 0;
  int currentHealth = 0;  // kept on the owning device only
  vq::Ref<::velquor::Revive> revive;
  vq::Ref<PlayerStats> playerStats;

  vq::SyncVar<bool> isDead{*this, 0, "isDead"};

  VQ_COMMAND(Health, CmdSyncState);

  void Start() override;
  void Update() override;

  // Owning device: enemies in contact take `damage` points off.
  void TakeHealth(int damage);
  // Owning device: back on the wheels after a completed revive.
  void Revive();

 private:
  bool downCounted_ = false;  // host: this down is counted
};

}  // namespace velquor
