/*
 * Runs one enemy from birth to corpse on every device, while the host alone steers it, times its
 * freeze and poison, credits the kill and removes it. The LifeTime routine raises the model, sets
 * initialized, waits for health to run out, calls Die and then sinks the body; Ai and
 * OnCollisionStay do nothing before initialized is set. Hits and poison both go through
 * TakeHealth, which only changes numbers, so death follows when LifeTime next looks at health.
 * Frozen and Poison run beside it as routines of their own.
 */
#include "enemies/EnemyAI.hpp"

#include <limits>

#include "core/GameState.hpp"
#include "core/LostConnection.hpp"
#include "core/PlayerList.hpp"
#include "core/PowerUpDrops.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {

namespace {
// A vehicle without a Health counts as not down.
bool IsDown(const Player& player) {
  const Health* health = player.health.get();
  return health && health->isDead.value();
}
}  // namespace

// Looks the parameter ids up again whenever a different animator is assigned. Callers must go
// through here before reading ids_, or the ids could belong to another animator.
vq::Animator* EnemyAI::Animator() {
  vq::Animator* a = animator.get();
  if (a && a != idsFor_.get()) {
    ids_ = {a->ParameterId("Walk"), a->ParameterId("WalkSpeed"), a->ParameterId("Attack"), a->ParameterId("Dead")};
    idsFor_ = vq::Ref<vq::Animator>(a);
  }
  return a;
}

void EnemyAI::Start() {
  previous = transform().position();
  if (!isServer()) {
    // The host moves the enemy; here its pose comes through the SyncTransform.
    if (vq::NavMeshAgent* agent = ai.get()) agent->SetEnabled(false);
    // Kinematic, so that local physics does not push the body away from the pose the host sends.
    if (vq::Rigidbody* physicsBody = rb.get()) physicsBody->SetKinematic(true);
  }
  StartRoutine(LifeTime());
}

vq::Routine EnemyAI::LifeTime() {
  // Birth: the model waits underground, then rises.
  if (vq::GameObject* model = body.get()) {
    vq::Transform& t = model->transform();
    t.SetLocalPosition(t.localPosition() + glm::vec3(0.0f, -kBirthDepth, 0.0f));
  }
  if (vq::Renderable* look = skinnedMesh.get()) look->SetEnabled(true);
  if (vq::ParticleSystem* dust = bornDust.get()) dust->Play();
  for (;;) {
    vq::GameObject* model = body.get();
    // The exact comparison works because MoveTowards stops on its target instead of stepping past
    // it; the sinking loop below relies on the same.
    if (!model || model->transform().localPosition().y == 0.0f) break;
    vq::Transform& t = model->transform();
    t.SetLocalPosition(vq::MoveTowards(t.localPosition(), glm::vec3(0.0f), kRiseSpeed * device().clock().deltaTime()));
    co_await vq::NextFrame{};
  }
  if (vq::Animator* a = Animator()) a->SetTrigger(ids_.walk);
  initialized = true;
  currentDefaultSpeed = defaultSpeed;

  while (health.value() > 0.0f) co_await vq::NextFrame{};
  Die();

  co_await vq::WaitSeconds{kCorpseSeconds};
  if (vq::ParticleSystem* dust = deadDust.get()) dust->Play();
  if (vq::GameObject* model = body.get())
    desiredDeadPos = model->transform().localPosition() + glm::vec3(0, -kSinkDepth, 0);
  for (;;) {
    vq::GameObject* model = body.get();
    if (!model || model->transform().localPosition() == desiredDeadPos) break;
    vq::Transform& t = model->transform();
    t.SetLocalPosition(vq::MoveTowards(t.localPosition(), desiredDeadPos, kSinkSpeed * device().clock().deltaTime()));
    co_await vq::NextFrame{};
  }
  // The network destroy removes the copies on every client.
  if (isServer()) device().Destroy(gameObject());
}

void EnemyAI::Die() {
  // Set first: from here Ai returns early, so it can neither replace the sliding destination given
  // below nor change velocity, which keeps the last walking speed.
  isDead = true;
  if (vq::Animator* a = Animator()) a->SetTrigger(ids_.dead);
  if (vq::SoundSource* sound = deadSound.get()) sound->Play();
  if (vq::Collider* collider = capsuleCollider.get()) collider->SetTrigger(true);
  if (vq::Rigidbody* physicsBody = rb.get()) physicsBody->SetKinematic(true);
  if (vq::GameObject* arrow = Arrow.get()) arrow->SetActive(false);
  // Clients switched their agent off in Start, so only the host's corpse slides, further the
  // faster the enemy was walking.
  if (vq::NavMeshAgent* agent = ai.get(); agent && agent->isActiveAndEnabled()) {
    agent->SetDestination(transform().position() + transform().forward() * (kCorpseSlide * velocity));
    agent->SetAvoidanceQuality(vq::AvoidanceQuality::Low);  // a corpse sliding to a stop
  }

  if (!isServer()) return;
  if (PowerUpDrops* drops = PowerUpDrops::Current().get()) drops->Spawn(transform().position());
  if (EnemySpawner* spawner = EnemySpawner::Instance().get()) spawner->RemoveAlive(*this);
  if (PlayerStats* killer = playerStats.get()) killer->kills.Set(killer->kills.value() + 1);
}

void EnemyAI::Update() {
  Ai();
  contactTime += device().clock().deltaTime();
}

// The host renews the path only once per pathFindingRate, but every device measures speed each
// frame from the distance really moved: 0.1 units in 0.02 s gives 5. That way the walk animation
// also fits on clients, whose enemies are moved from outside.
void EnemyAI::Ai() {
  if (!initialized || isDead) return;
  if (isServer()) {
    currentPathFindingRate += device().clock().deltaTime();
    if (currentPathFindingRate > pathFindingRate) {
      currentPathFindingRate = 0.0f;
      float sqrDistance = 0.0f;
      const Player* target = ClosestLivingPlayer(sqrDistance);
      // With no living vehicle the old destination stays, and sqrDistance is infinite, which
      // selects the low avoidance quality.
      if (target) {
        destination = target->transform().position();
        // Far from every vehicle the body only follows the agent; near one it meets it.
        if (vq::Rigidbody* physicsBody = rb.get()) physicsBody->SetKinematic(sqrDistance > kPhysicsRangeSqr);
      }
      if (vq::NavMeshAgent* agent = ai.get()) {
        agent->SetDestination(destination);
        agent->SetSpeed(currentDefaultSpeed);
        agent->SetAvoidanceQuality(sqrDistance > kCarefulSteeringRangeSqr ? vq::AvoidanceQuality::Low
                                                                          : vq::AvoidanceQuality::High);
      }
    }
  }
  const glm::vec3 now = transform().position();
  const float unscaled = device().clock().unscaledDeltaTime();
  velocity = unscaled > 0.0f ? glm::length(now - previous) / unscaled : 0.0f;
  previous = now;
  if (vq::Animator* a = Animator()) a->SetFloat(ids_.walkSpeed, velocity);
}

// Compares squared distances, so sqrDistance must be checked against squared ranges. It is left
// infinite when null is returned; on a tie the earlier roster entry wins.
Player* EnemyAI::ClosestLivingPlayer(float& sqrDistance) const {
  sqrDistance = std::numeric_limits<float>::infinity();
  Player* best = nullptr;
  const PlayerList* roster = PlayerList::Instance().get();
  if (!roster) return nullptr;
  const glm::vec3 from = transform().position();
  for (const auto& p : roster->players) {
    Player* player = p.get();
    // A parked vehicle (its device dropped) is no prey: it cannot be hurt meanwhile.
    if (!player || IsDown(*player) || player->away()) continue;
    const float d = vq::SqrDistance(player->transform().position(), from);
    if (d < sqrDistance) {
      sqrDistance = d;
      best = player;
    }
  }
  return best;
}

void EnemyAI::OnCollisionStay(const vq::Collision& collision) {
  if (!initialized || !collision.CompareTag("Player")) return;
  vq::GameObject& other = collision.gameObject();
  Health* touched = other.GetComponent<Health>();
  if (!touched || touched->isDead.value()) return;
  if (const LostConnection* heartbeat = LostConnection::instance().get(); heartbeat && heartbeat->lostConnection)
    return;
  // The attack animation is triggered on every contact call, while damage and sound wait for
  // kContactInterval. The timer belongs to the enemy, so touching any living vehicle restarts it.
  if (vq::Animator* a = Animator()) a->SetTrigger(ids_.attack);
  if (contactTime < kContactInterval) return;
  // Each device hurts only its own vehicle; every device times the attack itself.
  if (touched == Health::Instance().get()) touched->TakeHealth(damage);
  contactTime = 0.0f;
  if (vq::SoundSource* sound = attackSound.get()) sound->Play();
}

// Health may drop below zero, which LifeTime treats like zero. The latest caller's stats replace
// the earlier ones, so the last to do damage gets the kill. During the instant-kill period any
// damage is enough, a poison tick included.
void EnemyAI::TakeHealth(float amount, PlayerStats* stats) {
  health.Set(health.value() - amount);
  if (const GameState* state = GameState::Instance().get(); state && state->instantKill.value()) health.Set(0.0f);
  playerStats = stats;
}

void EnemyAI::OnRpcEnemyState(EnemyState enemyState) {
  switch (enemyState) {
    case EnemyState::Frozen:
      // The flag decides between starting and extending, so that two routines never share one
      // timer. A second hit 1 s into a freeze sets frozenTime back to 0, and the full
      // kFrozenSeconds run again from there.
      if (!isFrozen.value())
        StartRoutine(Frozen());
      else if (isServer())
        frozenTime = 0.0f;  // a fresh hit restarts the whole freeze
      break;
    case EnemyState::Poison:
      if (!isPoison.value())
        StartRoutine(Poison());
      else if (isServer())
        poisonTime = 0.0f;
      break;
    default:
      device().log().Warning("EnemyAI: unknown enemy state {}", static_cast<int>(enemyState));
      break;
  }
}

vq::Routine EnemyAI::Frozen() {
  if (vq::ParticleSystem* fx = frozenParticle.get()) fx->Play();
  isFrozen.Set(true);
  if (isServer()) {
    // The agent receives this speed at the next path renewal in Ai, so both slowing down and
    // recovering can lag by up to pathFindingRate.
    currentDefaultSpeed = defaultSpeed * kFrozenSpeedFactor;
    while (frozenTime < kFrozenSeconds) {
      frozenTime += device().clock().deltaTime();
      co_await vq::NextFrame{};
    }
    frozenTime = 0.0f;
    currentDefaultSpeed = defaultSpeed;
    // Ends the host's wait below at once; a client skips this block and keeps its effect playing
    // until the flag reads false there.
    isFrozen.Set(false);
  }
  while (isFrozen.value()) co_await vq::NextFrame{};
  if (vq::ParticleSystem* fx = frozenParticle.get()) fx->Stop();
}

vq::Routine EnemyAI::Poison() {
  if (vq::ParticleSystem* fx = poisonParticle.get()) fx->Play();
  isPoison.Set(true);
  if (isServer()) {
    while (poisonTime < kPoisonSeconds) {
      const float dt = device().clock().deltaTime();
      poisonTime += dt;
      currenPoisonRate += dt;
      if (currenPoisonRate >= kPoisonTick) {
        // Passes on the stored stats, so a death by poison is credited to whoever damaged the
        // enemy last.
        TakeHealth(kPoisonDamage, playerStats.get());
        // Starts again from zero, so time beyond kPoisonTick is not carried over and a long frame
        // deals one tick at most.
        currenPoisonRate = 0.0f;
      }
      co_await vq::NextFrame{};
    }
    poisonTime = 0.0f;
    currenPoisonRate = 0.0f;
    isPoison.Set(false);
  }
  while (isPoison.value()) co_await vq::NextFrame{};
  if (vq::ParticleSystem* fx = poisonParticle.get()) fx->Stop();
}

}  // namespace velquor
