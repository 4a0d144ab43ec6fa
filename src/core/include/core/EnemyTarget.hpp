#pragma once
// What a vehicle's gun may do to an enemy it hit. Enemies live above the vehicle, so
// the gun reaches them through this interface, which the enemy's behaviour implements
// (found on the hit object with GetComponent<EnemyTarget>()).
namespace velquor {

class PlayerStats;

class EnemyTarget {
 public:
  // Sent as an int on the wire.
  enum class EnemyState : int { Poison = 0, Frozen = 1 };

  // Host: takes `damage` off the enemy and remembers who to credit with the kill.
  virtual void TakeHealth(float damage, PlayerStats* playerStats) = 0;
  // Host: starts the state on every device's copy of the enemy.
  virtual void SendEnemyState(EnemyState state) = 0;
  // Every device: a bullet struck the enemy here, for its look (a flash); nothing else.
  virtual void ShowHit() = 0;

 protected:
  ~EnemyTarget() = default;
};

}  // namespace velquor
