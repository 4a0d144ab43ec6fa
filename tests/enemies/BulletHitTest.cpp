// Bullets that hit: only the shooter's own bullets report, the host turns a report
// into damage and effects, and an ended bullet lingers until its sounds are over.
// Bullets that hit nothing still end: out of the arena's box or past their lifespan.
#include <gtest/gtest.h>

#include "EnemyTestbed.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/EnemyLayout.hpp"
#include "scenes/GunLayout.hpp"
#include "scenes/VehicleTemplate.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vqtest::EnemyMatch;
using vqtest::WaveSettings;

// Stands in for an enemy and writes down what the gun did to it.
class RecordingTarget : public vq::Component, public EnemyTarget {
 public:
  std::vector<std::string> calls;
  PlayerStats* credited = nullptr;
  void TakeHealth(float damage, PlayerStats* stats) override {
    calls.push_back("TakeHealth " + std::to_string(static_cast<int>(damage)));
    credited = stats;
  }
  void SendEnemyState(EnemyState state) override { calls.push_back(state == EnemyState::Poison ? "Poison" : "Frozen"); }
  void ShowHit() override {}
};

WaveSettings WithTarget() {
  WaveSettings w;
  w.waves = false;
  w.clients = 1;
  w.extraSetUp = [](vq::Device& d) {
    d.templates().Register("Target", [](vq::GameObject& root) {
      root.AddComponent<vq::NetworkIdentity>();
      root.AddComponent<RecordingTarget>();
    });
  };
  return w;
}

// The shooter's trigger goes on, as when its player touches the fire stick: the host
// takes hits only from a gun that fired.
void PullTrigger(vq::Device& shooter, Shoot& gun) {
  vq::Device::Scope scope(shooter);
  gun.CmdSyncShoot(true);
}

TEST(MakeDamage, TheHostDamagesTheNamedEnemyAndSendsTheEffectsPoisonFirst) {
  // Each weapon's damage and effect, with the weapon in the shooter's hands on the host.
  const struct {
    int weapon;
    float damage;
    vq::NetString effect;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 10.0f, "Default", {"TakeHealth 10"}},       {1, 8.0f, "Poison", {"TakeHealth 8", "Poison"}},
      {3, 10.0f, "Ice", {"TakeHealth 10", "Frozen"}}, {4, 12.0f, "PoisonIce", {"TakeHealth 12", "Poison", "Frozen"}},
      {5, 20.0f, "Default", {"TakeHealth 20"}},
  };
  EnemyMatch m(WithTarget());
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  vq::GameObject* target = nullptr;
  {
    vq::Device::Scope scope(m.host());
    target = vq::NetworkManager::Of(m.host()).SpawnFromTemplate("Target", {0, 0, 20}, vq::IdentityRotation());
  }
  ASSERT_NE(target, nullptr);
  const std::uint32_t id = target->GetComponent<vq::NetworkIdentity>()->netId();
  ASSERT_TRUE(m.bed.StepUntil([&] { return vqtest::NetTestbed::Find(client, id) != nullptr; }));
  auto* recorder = target->GetComponent<RecordingTarget>();
  Shoot* gun = m.Own<Shoot>(client);
  ASSERT_NE(gun, nullptr);
  PullTrigger(client, *gun);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect.value_or("(null)"));
    recorder->calls.clear();
    m.HostCopyOf<Shoot>(client)->weaponIndex.Set(c.weapon);
    {
      vq::Device::Scope scope(client);
      gun->CmdMakeDamage(&vqtest::NetTestbed::Find(client, id)->gameObject(), c.damage, c.effect);
    }
    m.bed.StepFrames(3);
    EXPECT_EQ(recorder->calls, c.calls);
    EXPECT_EQ(recorder->credited, m.HostCopyOf<PlayerStats>(client)) << "the shooter gets the credit";
  }

  // Naming something that is not an enemy, or nothing at all, does nothing; nor does
  // damage no weapon deals (a heal, a blow beyond any weapon, an effect of none).
  recorder->calls.clear();
  {
    vq::Device::Scope scope(client);
    gun->CmdMakeDamage(&m.bed.LocalVehicle(client)->gameObject(), 10.0f, vq::NetString("Default"));
    gun->CmdMakeDamage(nullptr, 10.0f, vq::NetString("Default"));
    vq::GameObject& copy = vqtest::NetTestbed::Find(client, id)->gameObject();
    gun->CmdMakeDamage(&copy, -50.0f, vq::NetString("Default"));
    gun->CmdMakeDamage(&copy, 1e9f, vq::NetString("Default"));
    gun->CmdMakeDamage(&copy, 7.0f, vq::NetString("Fire"));
    gun->CmdMakeDamage(&copy, 10.0f, std::nullopt);
  }
  m.bed.StepFrames(3);
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Warning, "not an enemy"));
  EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Warning, "damage -50 (Default) is no weapon's"));
  EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Warning, "damage 7 (Fire) is no weapon's"));
}

struct BulletRange {
  BulletRange() : m(Settings()) {}
  static WaveSettings Settings() {
    WaveSettings w;
    w.waves = false;
    w.clients = 1;
    return w;
  }
  // A bullet on `device` just short of `at`, flying along +z.
  Bullet* Fire(vq::Device& device, const char* templateName, glm::vec3 at, bool own) {
    vq::Device::Scope scope(device);
    vq::GameObject* o = device.Instantiate(templateName, at, vq::IdentityRotation());
    Bullet* b = o ? o->GetComponent<Bullet>() : nullptr;
    if (!b) return nullptr;
    b->direction = {0, 0, 1};
    b->isLocalPlayer = own;
    return b;
  }
  EnemyMatch m;
};

TEST(BulletHits, OnlyTheShootersOwnBulletsReportAndEachHitCountsOnce) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Device& client = r.m.bed.client(0);
  EnemyAI* enemy = r.m.SpawnRisenEnemy("Normal", {10, 0, 20}, 100.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  ASSERT_TRUE(r.m.bed.StepUntil([&] {
    EnemyAI* copy = r.m.CopyOf(client, enemy);
    return copy && copy->initialized;
  }));
  const glm::vec3 aim = enemy->transform().position() + glm::vec3(0.0f, 1.0f, -1.5f);
  // The client holds the poison gun, and its trigger has been on.
  r.m.HostCopyOf<Shoot>(client)->weaponIndex.Set(1);
  PullTrigger(client, *r.m.Own<Shoot>(client));

  struct Shot {
    const char* name;
    vq::Device* device;
    bool own;
    float healthAfter;
  };
  const Shot shots[] = {
      {"a copy of another vehicle's bullet on the client", &client, false, 100.0f},
      {"a copy of the client's bullet on the host", &r.m.host(), false, 100.0f},
      {"the client's own poison bullet", &client, true, 92.0f},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    vq::Ref<Bullet> bullet(r.Fire(*s.device, "Bullet_Poison", aim, s.own));
    ASSERT_TRUE(bullet);
    ASSERT_TRUE(r.m.bed.StepUntil([&] { return !bullet || bullet->ended(); }, 120)) << "the bullet reaches the enemy";
    const EnemyAI* struck = s.device == &client ? r.m.CopyOf(client, enemy) : enemy;
    EXPECT_EQ(struck->enemyLook->state(), EnemyLook::State::Hit) << "every bullet's hit flashes where it is seen";
    r.m.bed.StepFrames(4);
    EXPECT_EQ(enemy->health.value(), s.healthAfter);
  }
  EXPECT_TRUE(enemy->isPoison.value()) << "the poison bullet's effect came with its hit";
}

TEST(BulletHits, ABulletThatHitsAWallBeforeItsShotSoundEndsLingersInvisibly) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  // The north wall's inner face is at z = 30.
  vq::Ref<Bullet> bullet(r.Fire(r.m.host(), "Bullet", {0.0f, 1.0f, 29.7f}, true));
  ASSERT_TRUE(bullet);
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return bullet->ended(); }, 30));
  ASSERT_TRUE(bullet->shootSound->isPlaying()) << "the wall came first";
  EXPECT_FALSE(bullet->meshRenderer->enabled());
  EXPECT_FALSE(bullet->sphereCollider->enabled());
  EXPECT_FALSE(bullet->trail->enabled());
  EXPECT_TRUE(bullet->rb->isKinematic());
  r.m.bed.StepFrames(2);
  EXPECT_TRUE(bullet) << "still there while its sound plays";
  EXPECT_TRUE(r.m.bed.StepUntil([&] { return !bullet; }, 60)) << "gone once its sound and spark are over";
}

// Sparks fly back off the wall a bullet hits, into the arena.
TEST(BulletHits, AWallHitSparksBackIntoTheArena) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Ref<Bullet> bullet(r.Fire(r.m.host(), "Bullet", {0.0f, 1.0f, 29.7f}, false));
  ASSERT_TRUE(bullet);
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return bullet->ended(); }, 30));
  const vq::ParticleSystem& spark = *bullet->hitSpark;
  ASSERT_FALSE(spark.particles().empty());
  r.m.bed.StepFrames(6);
  const float wall = arena::kHalfSize, bulletZ = bullet->transform().position().z;
  ASSERT_GT(spark.particles().size(), 0u);
  for (const auto& p : spark.particles()) EXPECT_LT(p.position.z, std::min(wall, bulletZ + 0.05f));
}

// A bullet that touches nothing ends all the same, once it leaves the arena's box or
// has flown its lifespan: quietly (no hit spark, no impact sound) and without a report,
// even when an enemy lies just ahead. One that flies the floor's length ends on the
// far wall, by a hit: the lifespan cuts no flight inside the arena short.
TEST(BulletHits, ABulletThatHitsNothingEndsQuietlyOutOfTheArenaOrPastItsLifespan) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Device& host = r.m.host();
  EnemyAI* enemy = r.m.SpawnRisenEnemy("Normal", {10, 0, 20}, 100.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  const glm::vec3 nearEnemy = enemy->transform().position() + glm::vec3(0.0f, 1.0f, -1.5f);
  const float wall = arena::kHalfSize;

  // While its firing sound plays an ended bullet lingers, so its end can be seen.
  struct Case {
    const char* what;
    glm::vec3 from;
    glm::vec3 direction;
    float lifespan;  // 0: the template's
  };
  const Case cases[] = {
      {"fired beyond the west wall, flying away", {-wall - 6.0f, 1.0f, 0.0f}, {-1, 0, 0}, 0.0f},
      {"its lifespan over just short of an enemy", nearEnemy, {0, 0, 1}, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq::Ref<Bullet> bullet(r.Fire(host, "Bullet_Poison", c.from, true));
    ASSERT_TRUE(bullet);
    bullet->direction = c.direction;
    if (c.lifespan > 0.0f) bullet->lifespan = c.lifespan;
    ASSERT_TRUE(r.m.bed.StepUntil([&] { return bullet->ended(); }, 3));
    ASSERT_TRUE(bullet->shootSound->isPlaying());
    EXPECT_FALSE(bullet->hitSpark->isPlaying());
    EXPECT_FALSE(bullet->hitSound->isPlaying());
    EXPECT_FALSE(bullet->trailParticle->isPlaying());
    EXPECT_FALSE(bullet->meshRenderer->enabled());
    r.m.bed.StepFrames(10);
    EXPECT_EQ(enemy->health.value(), 100.0f) << "nothing reported";
    EXPECT_FALSE(enemy->isPoison.value());
    EXPECT_TRUE(r.m.bed.StepUntil([&] { return !bullet; }, 60)) << "gone once its firing sound is over";
  }

  // Straight up from the middle of the floor: it leaves the box above the roofs, long
  // after its sound, and goes at once.
  vq::Ref<Bullet> up(r.Fire(host, "Bullet", {0.0f, 1.0f, 0.0f}, true));
  ASSERT_TRUE(up);
  up->direction = {0, 1, 0};
  const float topOfTheBox = arena::kArenaBox.max.y;
  r.m.bed.StepFrames(static_cast<int>((topOfTheBox - 2.0f) / Bullet::kMaxSpeed * 60.0f));
  EXPECT_TRUE(up) << "still flying inside the box";
  EXPECT_TRUE(r.m.bed.StepUntil([&] { return !up; }, 60));

  // The floor's length along x = 0, clear of buildings and stones: almost 60 units.
  vq::Ref<Bullet> across(r.Fire(host, "Bullet", {0.0f, gun::kTurretHeight, -wall + 0.5f}, true));
  ASSERT_TRUE(across);
  EXPECT_EQ(across->lifespan, gun::kBulletLifetime);
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return across->ended(); }, static_cast<int>(gun::kBulletLifetime * 60.0f) + 10));
  EXPECT_TRUE(across->hitSpark->isPlaying()) << "it hit the far wall";
  EXPECT_GT(across->transform().position().z, wall - 1.0f);
  EXPECT_LT(across->flightTime(), across->lifespan);
}

// Volleys leave the muzzles of a vehicle at rest at one height; every enemy size's hit
// capsule reaches at least a bullet's radius above and below the bullet there, and a
// bullet flying at that height hits it at the middle and off to either side.
TEST(BulletHits, ABulletAtTheMuzzlesHeightMeetsEveryEnemySizeWithAMargin) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Device& host = r.m.host();
  r.m.bed.StepFrames(60);  // the vehicle settles on the ground
  Shoot* gun = r.m.Own<Shoot>(host);
  ASSERT_NE(gun, nullptr);
  ASSERT_FALSE(gun->defaultGun.empty());
  PullTrigger(host, *gun);
  const float muzzle = gun->defaultGun[0]->transform().position().y;
  const float radius = gun::kBulletRadius;
  float x = -12.0f;
  for (const enemy::SizeSpec& size : enemy::kSizes) {
    SCOPED_TRACE(size.templateName);
    const glm::vec3 at{x, 0.0f, 20.0f};
    x += 8.0f;
    EnemyAI* enemy = r.m.SpawnRisenEnemy(size.templateName, at, 1000.0f, 0.0f);
    ASSERT_NE(enemy, nullptr);
    const auto* capsule = enemy->gameObject().GetComponent<vq::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    const float bottom = enemy->transform().position().y + capsule->center().y - capsule->height() * 0.5f;
    const float top = bottom + capsule->height();
    EXPECT_LE(bottom, muzzle - 2.0f * radius);
    EXPECT_GE(top, muzzle + 2.0f * radius) << "the bullet's top, and a bullet's radius more";
    // Fired from 1.5 units short of the enemy, along +z, at the middle and off to the sides.
    float health = enemy->health.value();
    for (const float side : {0.0f, -0.8f, 0.8f}) {
      SCOPED_TRACE(side);
      const glm::vec3 from = enemy->transform().position() + glm::vec3(side * capsule->radius(), 0.0f, -1.5f);
      vq::Ref<Bullet> bullet(r.Fire(host, "Bullet", {from.x, muzzle, from.z}, true));
      ASSERT_TRUE(bullet);
      ASSERT_TRUE(r.m.bed.StepUntil([&] { return !bullet || bullet->ended(); }, 60));
      r.m.bed.StepFrames(3);
      EXPECT_LT(enemy->health.value(), health) << "hit";
      health = enemy->health.value();
    }
  }
}

// What a bullet's own object heard of its first contact.
struct ContactProbe : vq::Component {
  vq::GameObject* other = nullptr;
  glm::vec3 point{0.0f}, normal{0.0f};
  void OnCollisionEnter(const vq::Collision& c) override {
    if (other) return;
    other = &c.gameObject();
    if (c.contactCount > 0) {
      point = c.contacts[0].point;
      normal = c.contacts[0].normal;
    }
  }
};

// Whether `o` is `root` or lies under it.
bool Within(const vq::GameObject* o, const vq::GameObject& root) {
  for (const vq::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

// Fired from a few units short of it, a bullet ends at the first solid thing in its
// way, whatever it is: it stops touching its surface, the contact lies on that surface
// with its normal pointing back at the shooter, and the hit spark flies back that way.
TEST(BulletHits, ABulletEndsOnTheSurfaceOfTheFirstSolidThingItMeets) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Device& host = r.m.host();
  vq::Device& client = r.m.bed.client(0);
  r.m.bed.StepFrames(60);  // the vehicles settle on the ground
  const float muzzle = gun::kTurretHeight;
  struct Case {
    const char* what;
    std::function<vq::GameObject*()> target;
    glm::vec3 aim;  // the point aimed at
    glm::vec3 from;
  };
  const arena::BuildingSpec& building = arena::kBuildings[0];
  const glm::vec3 stone = arena::kStonePositions[0] + glm::vec3(0.0f, arena::kStoneRadius, 0.0f);
  std::vector<Case> cases = {
      {"a building, head on",
       [&] { return host.FindObject("Building1"); },
       {building.center.x, muzzle, building.center.z},
       {building.center.x, muzzle, building.center.z + building.size.z * 0.5f + 3.0f}},
      {"a building, slanting",
       [&] { return host.FindObject("Building1"); },
       {building.center.x + 2.0f, muzzle, building.center.z},
       {building.center.x + 2.0f + 2.5f, muzzle, building.center.z + building.size.z * 0.5f + 2.5f}},
      {"a stone", [&] { return host.FindObject("Stone1"); }, stone, stone + glm::vec3(-3.0f, 0.0f, 0.0f)},
  };
  vq::GameObject* teammate = nullptr;
  if (Player* copy = r.m.HostCopyOf<Player>(client)) teammate = &copy->gameObject();
  ASSERT_NE(teammate, nullptr);
  const glm::vec3 body = teammate->transform().position() + VehicleTuning::kCollider.center;
  cases.push_back(
      {"a teammate's vehicle, at its body", [&] { return teammate; }, body, body + glm::vec3(0.0f, 0.0f, -3.0f)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq::GameObject* target = c.target();
    ASSERT_NE(target, nullptr);
    const glm::vec3 flight = glm::normalize(c.aim - c.from);
    vq::Ref<Bullet> bullet(r.Fire(host, "Bullet", c.from, false));
    ASSERT_TRUE(bullet);
    bullet->direction = flight;
    auto& probe = bullet->gameObject().AddComponent<ContactProbe>();
    ASSERT_TRUE(r.m.bed.StepUntil([&] { return bullet->ended(); }, 120));
    EXPECT_TRUE(Within(probe.other, *target)) << (probe.other ? probe.other->name() : std::string("nothing"));
    EXPECT_TRUE(bullet->hitSpark->isPlaying()) << "a hit, not a quiet end";
    const glm::vec3 at = bullet->transform().position();
    EXPECT_NEAR(glm::distance(at, probe.point), gun::kBulletRadius, 0.02f) << "touching, not inside or short";
    EXPECT_LT(glm::dot(probe.normal, flight), -0.5f) << "the normal points back at the shooter";
    EXPECT_NEAR(glm::length(probe.normal), 1.0f, 1e-3f);
    const glm::vec3 spark = bullet->hitSpark->transform().rotation() * bullet->hitSpark->settings.direction;
    EXPECT_GT(glm::dot(glm::normalize(spark), probe.normal), 0.99f) << "the sparks fly back along the normal";
    vq::Device::Scope scope(host);
    host.Destroy(bullet->gameObject());
  }
}

// A dead enemy's body is a trigger: bullets fly through it to what lies beyond.
TEST(BulletHits, ABulletFliesThroughADeadEnemy) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Device& host = r.m.host();
  EnemyAI* enemy = r.m.SpawnRisenEnemy("Giant", {0, 0, 24}, 10.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  vq::Ref<EnemyAI> alive(enemy);
  {
    vq::Device::Scope scope(host);
    enemy->TakeHealth(1000.0f, nullptr);
  }
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return alive && alive->isDead; }, 10));
  r.m.bed.StepFrames(2);
  ASSERT_TRUE(alive) << "the corpse lies there a while";
  const glm::vec3 corpse = enemy->transform().position();
  vq::Ref<Bullet> bullet(r.Fire(host, "Bullet", {corpse.x, gun::kTurretHeight, corpse.z - 2.0f}, false));
  ASSERT_TRUE(bullet);
  auto& probe = bullet->gameObject().AddComponent<ContactProbe>();
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return bullet->ended(); }, 120));
  ASSERT_NE(probe.other, nullptr);
  EXPECT_FALSE(Within(probe.other, enemy->gameObject()));
  EXPECT_GT(bullet->transform().position().z, arena::kHalfSize - 0.5f) << "it reached the north wall";
}

// An enemy that walks into a bullet at rest is hit all the same.
TEST(BulletHits, AnEnemyThatWalksIntoARestingBulletIsHit) {
  BulletRange r;
  ASSERT_TRUE(r.m.started);
  vq::Device& host = r.m.host();
  Shoot* gun = r.m.Own<Shoot>(host);
  ASSERT_NE(gun, nullptr);
  PullTrigger(host, *gun);
  EnemyAI* enemy = r.m.SpawnRisenEnemy("Normal", {0, 0, 20}, 100.0f, 3.0f);
  ASSERT_NE(enemy, nullptr);
  r.m.bed.StepFrames(30);  // under way towards a vehicle
  const glm::vec3 before = enemy->transform().position();
  r.m.bed.StepFrames(6);
  const glm::vec3 at = enemy->transform().position();
  glm::vec3 heading = at - before;
  heading.y = 0.0f;
  ASSERT_GT(glm::length(heading), 0.1f) << "walking";
  const glm::vec3 ahead = at + glm::normalize(heading) * 1.5f;
  vq::Ref<Bullet> bullet(r.Fire(host, "Bullet", {ahead.x, gun::kTurretHeight, ahead.z}, true));
  ASSERT_TRUE(bullet);
  bullet->direction = glm::vec3(0.0f);  // it stays where it is
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return bullet->ended(); }, 180)) << "the enemy came to it";
  EXPECT_LT(glm::distance(bullet->transform().position(), glm::vec3(ahead.x, gun::kTurretHeight, ahead.z)), 1e-3f)
      << "the bullet did not move";
  r.m.bed.StepFrames(4);
  EXPECT_LT(enemy->health.value(), 100.0f);
}

}  // namespace
}  // namespace velquor
