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

TEST(MakeDamage, TheHostDamagesTheNamedEnemyAndSendsTheEffectsPoisonFirst) {
  const struct {
    vq::NetString effect;
    std::vector<std::string> calls;
  } cases[] = {
      {"Default", {"TakeHealth 7"}},       {"Poison", {"TakeHealth 7", "Poison"}},
      {"Ice", {"TakeHealth 7", "Frozen"}}, {"PoisonIce", {"TakeHealth 7", "Poison", "Frozen"}},
      {"Fire", {"TakeHealth 7"}},          {std::nullopt, {"TakeHealth 7"}},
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect.value_or("(null)"));
    recorder->calls.clear();
    {
      vq::Device::Scope scope(client);
      gun->CmdMakeDamage(&vqtest::NetTestbed::Find(client, id)->gameObject(), 7.0f, c.effect);
    }
    m.bed.StepFrames(3);
    EXPECT_EQ(recorder->calls, c.calls);
    EXPECT_EQ(recorder->credited, m.HostCopyOf<PlayerStats>(client)) << "the shooter gets the credit";
  }

  // Naming something that is not an enemy, or nothing at all, does nothing.
  recorder->calls.clear();
  {
    vq::Device::Scope scope(client);
    gun->CmdMakeDamage(&m.bed.LocalVehicle(client)->gameObject(), 7.0f, vq::NetString("Poison"));
    gun->CmdMakeDamage(nullptr, 7.0f, vq::NetString("Poison"));
    // Forged damage: a heal, or more than any weapon deals.
    vq::GameObject& copy = vqtest::NetTestbed::Find(client, id)->gameObject();
    gun->CmdMakeDamage(&copy, -50.0f, vq::NetString("Default"));
    gun->CmdMakeDamage(&copy, 1e9f, vq::NetString("Default"));
  }
  m.bed.StepFrames(3);
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Warning, "not an enemy"));
  EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Warning, "damage -50 refused"));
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
  const float wall = 30.0f, bulletZ = bullet->transform().position().z;
  ASSERT_GT(spark.particles().size(), 0u);
  for (const auto& p : spark.particles()) EXPECT_LT(p.position.z, std::min(wall, bulletZ + 0.05f));
}

}  // namespace
}  // namespace velquor
