#pragma once
// One enemy. It rises out of the ground where the spawner placed it, chases the
// nearest living player vehicle over the navigation mesh, hurts a vehicle it touches,
// takes damage from bullets and bombs, can be frozen (slowed) and poisoned (damage
// over time), and when its health is gone plays its death, credits the killer and
// sinks away. The host moves it and decides its damage; every device plays its looks
// and decides contact damage to its own vehicle.
#include <glm/glm.hpp>

#include "core/EnemyTarget.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"

namespace velquor {

class Player;

class EnemyAI : public vq::NetworkBehaviour, public EnemyTarget {
 public:
  enum class EnemyType : int { Baby = 0, Normal = 1, Giant = 2 };
  using EnemyState = EnemyTarget::EnemyState;

 private:
  void OnRpcEnemyState(EnemyState enemyState);

 public:
  static constexpr float kBirthDepth = 5.0f;
  static constexpr float kRiseSpeed = 4.0f;
  static constexpr float kCorpseSeconds = 5.0f;
  static constexpr float kSinkDepth = 3.0f;
  static constexpr float kSinkSpeed = 2.0f;
  static constexpr float kCorpseSlide = 0.85f;  // seconds of last speed the corpse slides on
  static constexpr float kContactInterval = 0.85f;
  // Farther than this (squared) the body stops being pushed about by what it meets.
  static constexpr float kPhysicsRangeSqr = 100.0f;
  static constexpr float kFrozenSeconds = 2.0f;
  static constexpr float kFrozenSpeedFactor = 0.5f;
  static constexpr float kPoisonSeconds = 3.0f;
  static constexpr float kPoisonTick = 0.5f;
  static constexpr float kPoisonDamage = 1.0f;

  std::string_view networkClassName() const override { return "EnemyAI"; }

  // Template settings.
  EnemyType enemyType = EnemyType::Baby;
  vq::Ref<vq::NavMeshAgent> ai;
  vq::Ref<vq::Rigidbody> rb;
  vq::Ref<vq::GameObject> body;
  vq::Ref<vq::Renderable> skinnedMesh;
  vq::Ref<vq::Animator> animator;
  vq::Ref<vq::Collider> capsuleCollider;
  vq::Ref<vq::ParticleSystem> bornDust, deadDust, frozenParticle, poisonParticle;
  vq::Ref<vq::GameObject> Arrow;
  vq::Ref<vq::SoundSource> attackSound, deadSound;

  vq::SyncVar<float> health{*this, 0, "health"};
  vq::SyncVar<bool> isFrozen{*this, 1, "isFrozen"};
  vq::SyncVar<bool> isPoison{*this, 2, "isPoison"};

  float defaultSpeed = 0.0f;  // set by the spawner from the table (host)
  int damage = 0;
  float pathFindingRate = 0.0f;

  vq::ClientRpc<&EnemyAI::OnRpcEnemyState> RpcEnemyState{*this, "RpcEnemyState"};

  // EnemyTarget (host).
  void TakeHealth(float damage, PlayerStats* playerStats) override;
  void SendEnemyState(EnemyState state) override { RpcEnemyState(state); }

  void Start() override;
  void Update() override;
  void OnCollisionStay(const vq::Collision& collision) override;

  bool initialized() const { return initialized_; }
  bool isDead() const { return isDead_; }
  float currentDefaultSpeed() const { return currentDefaultSpeed_; }
  float contactTime() const { return contactTime_; }
  const glm::vec3& destination() const { return destination_; }
  PlayerStats* creditedPlayer() const;

  // The nearest living vehicle of the roster (ties to the earlier entry) and its
  // squared distance; nullptr and infinity when every vehicle is down.
  Player* ClosestLivingPlayer(float& sqrDistance) const;

 private:
  vq::Routine LifeTime();
  vq::Routine Frozen();
  vq::Routine Poison();
  void Ai();
  void Die();

  vq::Ref<PlayerStats> playerStats_;
  float currentPathFindingRate_ = 0.0f;
  float currentDefaultSpeed_ = 0.0f;
  float frozenTime_ = 0.0f;
  float poisonTime_ = 0.0f;
  float currenPoisonRate_ = 0.0f;
  bool initialized_ = false;
  bool isDead_ = false;
  glm::vec3 destination_{0.0f};
  glm::vec3 desiredDeadPos_{0.0f};
  glm::vec3 previous_{0.0f};
  float contactTime_ = 0.0f;
  float velocity_ = 0.0f;
};

}  // namespace velquor
