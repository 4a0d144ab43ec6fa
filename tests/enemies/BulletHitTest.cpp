// Bullets that hit: only the shooter's own bullets report, the host turns a report
// into damage and effects, and an ended bullet lingers until its sounds are over.
#include <gtest/gtest.h>

#include "EnemyTestbed.hpp"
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
  EnemyAI* enemy = r.m.SpawnEnemy("Normal", {10, 0, 20}, 100.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  vq::Ref<EnemyAI> alive(enemy);
  ASSERT_TRUE(r.m.bed.StepUntil([&] { return alive->initialized; }, 200));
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

}  // namespace
}  // namespace velquor
