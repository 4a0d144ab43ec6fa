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
  // Farther than this (squared) from every vehicle, where nobody looks closely, the
  // agent steers round the others with few tries a frame; nearer, with many.
  static constexpr float kCarefulSteeringRangeSqr = 225.0f;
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

  // The enemy's own state; only its code writes it.
  vq::Ref<PlayerStats> playerStats;  // credited with the kill: the last damage's dealer
  float currentPathFindingRate = 0.0f;
  float currentDefaultSpeed = 0.0f;  // defaultSpeed, halved while frozen
  float frozenTime = 0.0f;
  float poisonTime = 0.0f;
  float currenPoisonRate = 0.0f;
  bool initialized = false;     // fully risen
  bool isDead = false;          // death has begun
  glm::vec3 destination{0.0f};  // the last chased position
  glm::vec3 desiredDeadPos{0.0f};
  glm::vec3 previous{0.0f};
  float contactTime = 0.0f;  // since the last contact hit on this device
  float velocity = 0.0f;     // measured, world units per second

  VQ_CLIENT_RPC(EnemyAI, RpcEnemyState);

  // EnemyTarget (host).
  void TakeHealth(float damage, PlayerStats* playerStats) override;
  void SendEnemyState(EnemyState state) override { RpcEnemyState(state); }

  void Start() override;
  void Update() override;
  void OnCollisionStay(const vq::Collision& collision) override;

  // The nearest living vehicle of the roster (ties to the earlier entry) and its
  // squared distance; nullptr and infinity when every vehicle is down.
  Player* ClosestLivingPlayer(float& sqrDistance) const;

 private:
  // The animator's parameters by number, resolved once (a name look-up every frame
  // was a string comparison per parameter per enemy).
  struct AnimatorIds {
    int walk = -1, walkSpeed = -1, attack = -1, dead = -1;
  };
  // The animator (if any) with its parameters' numbers, resolved for it on first use.
  vq::Animator* Animator();
  AnimatorIds ids_;
  vq::Ref<vq::Animator> idsFor_;

  vq::Routine LifeTime();
  vq::Routine Frozen();
  vq::Routine Poison();
  void Ai();
  void Die();
};

}  // namespace velquor
