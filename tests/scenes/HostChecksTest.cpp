// What the host refuses of a device's reports about its own vehicle, and what it must
// not. A hostile table: a modified client (a device the test holds still, whose every
// message the test writes) sends what no honest device could, through the host's real
// decode path, and each forged thing leaves the host's state as it was, with a line.
// An honest table: real devices at 150 ms each way doing what players do at the edges
// of the rules (two taking one pickup, one taken as it expires, hits after the trigger
// is let go, hits bunched by a stall, revives by one and by two) are never refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/net/NetWriter.hpp"
#include "powerups/PowerUpTestbed.hpp"
#include "support/GameTraffic.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/PlayerSkin.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vqtest::Bytes;
using vqtest::NetTestbed;
using vqtest::PowerUpMatch;

std::size_t LinesWith(vq::Device& device, std::string_view text) {
  std::size_t n = 0;
  for (const vq::LogEntry& e : device.log().entries()) n += e.text.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// ---- The hostile table -----------------------------------------------------------

// A host, an honest teammate, and Mallory: a client held still once in the match,
// whose messages the test forges.
struct Forgery {
  PowerUpMatch m{2};
  vq::Device& host = m.host();
  vq::Device& mallory = m.bed.client(0);
  vq::Device& teammate = m.bed.client(1);
  vq::ConnectionId from = vq::kNoConnection;
  std::uint32_t vehicle = 0;  // Mallory's
  Bytes packet;

  static constexpr glm::vec3 kMalloryAt{-18.0f, 0.05f, -18.0f};

  bool Start() {
    if (!m.started) return false;
    m.bed.StepFrames(20);
    vehicle = m.bed.LocalVehicle(mallory)->netId();
    from = vqtest::ConnectionOf(m.bed, vehicle);
    m.bed.Hold(mallory);
    m.bed.StepFrames(2);  // what it sent before is in
    // Mallory says where its vehicle is; the host's copy glides there.
    Call("SyncTransform", "CmdSyncPosition", vehicle, kMalloryAt);
    Send();
    m.bed.StepFrames(40);
    // The others stand well away.
    Place(teammate, {18.0f, 0.05f, 18.0f});
    Place(host, {18.0f, 0.05f, -18.0f});
    m.bed.StepFrames(30);
    return true;
  }
  void Place(vq::Device& owner, glm::vec3 at) {
    vq::Device::Scope scope(owner);
    Player* p = Player::Instance().get();
    p->transform().SetPosition(at);
    p->rb->SetVelocity(glm::vec3(0.0f));
  }
  vq::GameObject& OnHost(std::uint32_t netId) { return NetTestbed::Find(host, netId)->gameObject(); }
  template <class T>
  T* HostCopy(std::uint32_t netId) {
    return NetTestbed::FindBehaviour<T>(host, netId);
  }
  std::uint32_t VehicleOf(vq::Device& d) { return m.bed.LocalVehicle(d)->netId(); }

  // Adds a command to the packet being written, as Mallory's modified client would.
  template <class... A>
  void Call(std::string_view className, std::string_view name, std::uint32_t target, const A&... args) {
    vq::NetWriter block;
    (block.Write(args), ...);
    const vq::RemoteCall* call = vq::RemoteCallRegistry::Global().Find(className, name);
    ASSERT_NE(call, nullptr) << className << "." << name;
    const vq::NetworkBehaviour* b = vqtest::BehaviourOfClass(OnHost(target), className);
    ASSERT_NE(b, nullptr);
    const Bytes message = vqtest::CallMessage(vq::MessageId::Command, target,
                                              static_cast<std::uint8_t>(b->behaviourIndex()), call->id, block.bytes());
    packet.insert(packet.end(), message.begin(), message.end());
  }
  // Hands the packet to the host as if it had come from Mallory's connection.
  void Send() {
    vq::Device::Scope scope(host);
    NetTestbed::Net(host).ReceiveOnServer(from, packet);
    packet.clear();
  }
  // Goes down beside the teammate and times a whole revive as an honest device does, a
  // step a physics step; whether the host's timer reached its end.
  bool DownAndRevivedBesideTheTeammate() {
    Place(teammate, kMalloryAt + glm::vec3(3.0f, 0.0f, 0.0f));
    m.bed.StepFrames(40);
    Call("Health", "CmdSyncState", vehicle, true);
    Send();
    for (int i = 0; i < 200 && HostCopy<Revive>(vehicle)->reviveTime.value() < 3.0f; ++i) {
      Call("Revive", "CmdReviveTime", vehicle);
      Send();
      m.bed.StepFrames(1);
    }
    return HostCopy<Revive>(vehicle)->reviveTime.value() >= 3.0f;
  }
  EnemyAI* Enemy(glm::vec3 at, float health = 100.0f) { return m.SpawnEnemy("Normal", at, health, 0.0f); }
  vq::GameObject* Pickup(const char* templateName, glm::vec3 at) {
    PowerUps* p = m.SpawnPickup(templateName, at);
    return p ? &p->gameObject() : nullptr;
  }
};

struct HostileCase {
  const char* name;
  // Forges what no honest device sends, and says whether the host kept its state.
  std::function<bool(Forgery&)> forgeAndCheck;
  const char* refusal;  // the line the host writes
};

const HostileCase kHostile[] = {
    {"a blow of 1000 at an enemy 48 m away, no bullet fired",
     [](Forgery& f) {
       EnemyAI* enemy = f.Enemy({16.0f, 0.0f, 16.0f});
       f.Call("Shoot", "CmdMakeDamage", f.vehicle, &enemy->gameObject(), 1000.0f, vq::NetString("Default"));
       f.Send();
       f.m.bed.StepFrames(5);
       return enemy->health.value() == 100.0f;
     },
     "damage 1000 (Default) is no weapon's"},
    {"a weapon's damage at an enemy 48 m away, no bullet fired",
     [](Forgery& f) {
       EnemyAI* enemy = f.Enemy({16.0f, 0.0f, 16.0f});
       f.Call("Shoot", "CmdMakeDamage", f.vehicle, &enemy->gameObject(), 10.0f, vq::NetString("Default"));
       f.Send();
       f.m.bed.StepFrames(5);
       return enemy->health.value() == 100.0f;
     },
     "its trigger was never on"},
    {"a hit 48 m away a moment after the trigger went on",
     [](Forgery& f) {
       EnemyAI* enemy = f.Enemy({16.0f, 0.0f, 16.0f});
       f.Call("Shoot", "CmdSyncShoot", f.vehicle, true);
       f.Call("Shoot", "CmdMakeDamage", f.vehicle, &enemy->gameObject(), 10.0f, vq::NetString("Default"));
       f.Send();
       f.m.bed.StepFrames(5);
       return enemy->health.value() == 100.0f;
     },
     "units away, its bullets reach"},
    {"the damage of a weapon it never held",
     [](Forgery& f) {
       EnemyAI* enemy = f.Enemy(Forgery::kMalloryAt + glm::vec3(0.0f, 0.0f, 4.0f));
       f.Call("Shoot", "CmdSyncShoot", f.vehicle, true);
       f.Call("Shoot", "CmdMakeDamage", f.vehicle, &enemy->gameObject(), 35.0f, vq::NetString("Default"));
       f.Send();
       f.m.bed.StepFrames(5);
       return enemy->health.value() == 100.0f;
     },
     "is a weapon's this vehicle has not held"},
    {"more hits at once than its volleys carry",
     [](Forgery& f) {
       EnemyAI* enemy = f.Enemy(Forgery::kMalloryAt + glm::vec3(0.0f, 0.0f, 4.0f), 1e6f);
       f.Call("Shoot", "CmdSyncShoot", f.vehicle, true);
       // (Fewer than a hundred too many, so this row is about the count, not the cut-off.)
       for (int i = 0; i < 270; ++i)
         f.Call("Shoot", "CmdMakeDamage", f.vehicle, &enemy->gameObject(), 10.0f, vq::NetString("Default"));
       f.Send();
       f.m.bed.StepFrames(5);
       // Three muzzles, (a lifetime of 11 s and the lag) / fireRate + 1 volleys: 183 hits.
       const float taken = 1e6f - enemy->health.value();
       return taken > 0.0f && taken <= 183.0f * 10.0f;
     },
     "more hits than its volleys carry"},
    {"a weapon switch with no weapon pickup",
     [](Forgery& f) {
       f.Call("PowerUpsHandler", "CmdSyncWeaponIndex", f.vehicle, &f.OnHost(f.vehicle), 6);
       f.Send();
       f.m.bed.StepFrames(5);
       return f.HostCopy<Shoot>(f.vehicle)->weaponIndex.value() == 0;
     },
     "weapon 6 without a pickup of its kind"},
    {"a pickup claimed 45 m away",
     [](Forgery& f) {
       vq::GameObject* pickup = f.Pickup("PowerUp_Fire", Forgery::kMalloryAt + glm::vec3(45.0f, 0.6f, 0.0f));
       f.m.bed.StepFrames(2);
       f.Call("PowerUpsHandler", "CmdSyncBehavior", f.vehicle, pickup);
       f.Call("PowerUpsHandler", "CmdSyncWeaponIndex", f.vehicle, &f.OnHost(f.vehicle), 5);
       f.Send();
       f.m.bed.StepFrames(5);
       return pickup->GetComponent<PowerUps>()->isAvailable.value() &&
              f.HostCopy<Shoot>(f.vehicle)->weaponIndex.value() == 0;
     },
     "the pickup is 45 units from the vehicle"},
    {"three bombs and an instant kill with no pickup",
     [](Forgery& f) {
       std::vector<EnemyAI*> enemies;
       for (int i = 0; i < 3; ++i)
         enemies.push_back(f.Enemy(Forgery::kMalloryAt + glm::vec3(3.0f * static_cast<float>(i + 1), 0.0f, 3.0f)));
       f.m.bed.StepFrames(90);
       f.Call("PowerUpsHandler", "CmdBomb", f.vehicle, nullptr);
       f.Call("PowerUpsHandler", "CmdIceBomb", f.vehicle, nullptr);
       f.Call("PowerUpsHandler", "CmdPoisonBomb", f.vehicle, nullptr);
       f.Call("PowerUpsHandler", "CmdInstantKill", f.vehicle);
       f.Send();
       f.m.bed.StepFrames(120);
       bool untouched = !f.m.state(f.host).instantKill.value();
       for (EnemyAI* e : enemies)
         untouched = untouched && e->health.value() > 0.0f && !e->isFrozen.value() && !e->isPoison.value();
       return untouched && LinesWith(f.host, "without a pickup of its kind") == 4;
     },
     "a bomb without a pickup of its kind"},
    {"one bomb pickup claimed twice, for two bombs",
     [](Forgery& f) {
       vq::GameObject* pickup = f.Pickup("PowerUp_Bomb", Forgery::kMalloryAt + glm::vec3(3.0f, 0.6f, 0.0f));
       f.m.bed.StepFrames(2);
       f.Call("PowerUpsHandler", "CmdSyncBehavior", f.vehicle, pickup);
       f.Call("PowerUpsHandler", "CmdSyncBehavior", f.vehicle, pickup);
       f.Call("PowerUpsHandler", "CmdBomb", f.vehicle, pickup);
       f.Call("PowerUpsHandler", "CmdBomb", f.vehicle, pickup);
       f.Send();
       f.m.bed.StepFrames(5);
       return LinesWith(f.host, "a bomb without a pickup of its kind") == 1;
     },
     "the vehicle took this pickup already"},
    {"five revive credits while nobody is down",
     [](Forgery& f) {
       for (int i = 0; i < 5; ++i) f.Call("Revive", "CmdRegistreRevive", f.vehicle, &f.OnHost(f.VehicleOf(f.teammate)));
       f.Send();
       f.m.bed.StepFrames(5);
       return f.HostCopy<PlayerStats>(f.VehicleOf(f.teammate))->revives.value() == 0;
     },
     "no revive was completed"},
    {"revive time 90 times while not down",
     [](Forgery& f) {
       for (int i = 0; i < 90; ++i) f.Call("Revive", "CmdReviveTime", f.vehicle);
       f.Send();
       f.m.bed.StepFrames(5);
       return f.HostCopy<Revive>(f.vehicle)->reviveTime.value() == 0.0f;
     },
     "the vehicle is not down"},
    {"revive time while down with no teammate near",
     [](Forgery& f) {
       f.Call("Health", "CmdSyncState", f.vehicle, true);
       for (int i = 0; i < 50; ++i) f.Call("Revive", "CmdReviveTime", f.vehicle);
       f.Send();
       f.m.bed.StepFrames(5);
       return f.HostCopy<Health>(f.vehicle)->isDead.value() &&
              f.HostCopy<Revive>(f.vehicle)->reviveTime.value() == 0.0f;
     },
     "no living teammate is near it"},
    {"revive time faster than the teammate near it makes it, then up",
     [](Forgery& f) {
       f.Place(f.teammate, Forgery::kMalloryAt + glm::vec3(3.0f, 0.0f, 0.0f));
       f.m.bed.StepFrames(40);
       f.Call("Health", "CmdSyncState", f.vehicle, true);
       for (int i = 0; i < 140; ++i) f.Call("Revive", "CmdReviveTime", f.vehicle);
       f.Call("Health", "CmdSyncState", f.vehicle, false);
       f.Send();
       f.m.bed.StepFrames(5);
       // At most a lag's worth of steps at once: about a second of the three.
       return f.HostCopy<Health>(f.vehicle)->isDead.value() && f.HostCopy<Revive>(f.vehicle)->reviveTime.value() < 1.5f;
     },
     "more revive steps than its teammates near it make"},
    {"a second credit for one revive",
     [](Forgery& f) {
       if (!f.DownAndRevivedBesideTheTeammate()) return false;
       f.Call("Health", "CmdSyncState", f.vehicle, false);
       f.Call("Revive", "CmdResetReviveTime", f.vehicle);
       for (int i = 0; i < 4; ++i) f.Call("Revive", "CmdRegistreRevive", f.vehicle, &f.OnHost(f.VehicleOf(f.teammate)));
       f.Send();
       f.m.bed.StepFrames(5);
       return !f.HostCopy<Health>(f.vehicle)->isDead.value() &&
              f.HostCopy<PlayerStats>(f.VehicleOf(f.teammate))->revives.value() == 1;
     },
     "the revive was credited already"},
    {"a credit for a vehicle that was not near",
     [](Forgery& f) {
       f.DownAndRevivedBesideTheTeammate();
       f.Call("Health", "CmdSyncState", f.vehicle, false);
       f.Call("Revive", "CmdRegistreRevive", f.vehicle, &f.OnHost(f.VehicleOf(f.host)));
       f.Send();
       f.m.bed.StepFrames(5);
       return f.HostCopy<PlayerStats>(f.VehicleOf(f.host))->revives.value() == 0;
     },
     "was not near while the timer grew"},
    {"getting up with no revive",
     [](Forgery& f) {
       f.Call("Health", "CmdSyncState", f.vehicle, true);
       f.Call("Health", "CmdSyncState", f.vehicle, false);
       f.Call("Health", "CmdSyncState", f.vehicle, true);
       f.Send();
       f.m.bed.StepFrames(5);
       return f.HostCopy<Health>(f.vehicle)->isDead.value() && f.HostCopy<PlayerStats>(f.vehicle)->downs.value() == 1;
     },
     "it was not revived"},
    {"a 32 KB name of invalid bytes, then another",
     [](Forgery& f) {
       // A second vehicle of Mallory's that has no name yet.
       vq::GameObject* spare = nullptr;
       {
         vq::Device::Scope scope(f.host);
         spare =
             NetTestbed::Net(f.host).SpawnFromTemplate("Vehicle", {0.0f, 0.05f, 0.0f}, glm::quat(1, 0, 0, 0), f.from);
       }
       if (!spare) return false;
       const std::uint32_t id = spare->GetComponent<vq::NetworkIdentity>()->netId();
       f.Call("PlayerName", "CmdSendNameToServer", id, vq::NetString(std::string(32767, '\xC3')));
       f.Call("PlayerName", "CmdSendNameToServer", id, vq::NetString("Mallory"));
       f.Send();
       f.m.bed.StepFrames(5);
       std::string expected;
       for (std::size_t i = 0; i < PlayerName::kMaxNameCharacters; ++i) expected += "\xEF\xBF\xBD";
       return spare->GetComponent<PlayerName>()->playerName.value() == vq::NetString(expected);
     },
     "the vehicle is named already"},
};

TEST(HostChecks, WhatNoHonestDeviceSendsIsRefusedAndChangesNothing) {
  for (const HostileCase& c : kHostile) {
    SCOPED_TRACE(c.name);
    Forgery f;
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(c.forgeAndCheck(f)) << "the host applied it";
    EXPECT_GT(LinesWith(f.host, c.refusal), 0u) << "no line saying \"" << c.refusal << "\"";
    EXPECT_TRUE(f.m.bed.LocalVehicle(f.teammate)) << "the honest teammate is still in the match";
  }
}

// One budget for every refusal: a sender that keeps at it costs a few lines and is
// cut off, however it is refused.
TEST(HostChecks, ASenderThatKeepsSendingWhatIsRefusedIsCutOffAfterAFewLines) {
  Forgery f;
  ASSERT_TRUE(f.Start());
  const std::size_t before = f.host.log().Count(vq::LogLevel::Warning);
  for (int round = 0; round < 100 && NetTestbed::Net(f.host).playerOf(f.from); ++round) {
    for (int i = 0; i < 100; ++i) f.Call("PlayerSkin", "CmdSyncSkin", f.vehicle, 99);
    f.Send();
    f.m.bed.StepFrames(1);
  }
  EXPECT_EQ(NetTestbed::Net(f.host).playerOf(f.from), nullptr) << "the sender is still in the match";
  EXPECT_LE(f.host.log().Count(vq::LogLevel::Warning) - before, 25u);
  EXPECT_GT(LinesWith(f.host, "skin 99 is not one of the"), 0u);
  EXPECT_GT(LinesWith(f.host, "is cut off"), 0u);
}

// ---- The honest table ------------------------------------------------------------

// The host and two players on a link of 150 ms each way; enemies and pickups where a
// row puts them. Every device plays as its own code does.
struct Honest {
  PowerUpMatch m{2};
  vq::Device& host = m.host();
  vq::Device& a = m.bed.client(0);
  vq::Device& b = m.bed.client(1);

  bool Start() {
    if (!m.started) return false;
    m.bed.network().SetConditions({.latency = 0.15f});
    m.bed.StepFrames(30);
    return true;
  }
  void Place(vq::Device& owner, glm::vec3 at) {
    vq::Device::Scope scope(owner);
    Player* p = Player::Instance().get();
    p->transform().SetPosition(at);
    p->rb->SetVelocity(glm::vec3(0.0f));
  }
  // The owner's aiming stick points at `at` and its fire flag is `fire`.
  void Aim(vq::Device& owner, glm::vec3 at, bool fire) {
    vq::Device::Scope scope(owner);
    JoystickInstance* sticks = JoystickInstance::Instance().get();
    const glm::vec3 from = Player::Instance()->transform().position();
    const glm::vec2 d = glm::normalize(glm::vec2(at.x - from.x, at.z - from.z));
    sticks->rightJoystick->inputVector = d;
    sticks->isShootingPress = fire;
  }
  template <class T>
  T* HostCopyOf(vq::Device& owner) {
    return m.HostCopyOf<T>(owner);
  }
};

struct HonestCase {
  const char* name;
  // Plays the row and says whether what the players did took effect.
  std::function<bool(Honest&)> play;
};

const HonestCase kHonest[] = {
    {"a player shoots an enemy at 150 ms each way",
     [](Honest& h) {
       h.Place(h.a, {0.0f, 0.05f, -10.0f});
       EnemyAI* enemy = h.m.SpawnEnemy("Normal", {0.0f, 0.0f, -4.0f}, 1e5f, 0.0f);
       h.m.bed.StepFrames(90);
       h.Aim(h.a, enemy->transform().position(), true);
       h.m.bed.StepFrames(180);
       h.Aim(h.a, enemy->transform().position(), false);
       h.m.bed.StepFrames(60);
       return enemy->health.value() < 1e5f - 100.0f;
     }},
    {"bullets still in flight after the trigger goes off",
     [](Honest& h) {
       h.Place(h.a, {0.0f, 0.05f, -22.0f});
       EnemyAI* enemy = h.m.SpawnEnemy("Normal", {0.0f, 0.0f, 0.0f}, 1e5f, 0.0f);
       h.m.bed.StepFrames(90);
       h.Aim(h.a, enemy->transform().position(), true);
       h.m.bed.StepFrames(20);
       h.Aim(h.a, enemy->transform().position(), false);
       // 22 units at 8 a second: the hits come seconds after the trigger went off.
       h.m.bed.StepFrames(240);
       return enemy->health.value() < 1e5f;
     }},
    {"hits of a weapon just put down for another, and another",
     [](Honest& h) {
       h.Place(h.a, {0.0f, 0.05f, -22.0f});
       EnemyAI* enemy = h.m.SpawnEnemy("Normal", {0.0f, 0.0f, 0.0f}, 1e5f, 0.0f);
       h.m.bed.StepFrames(90);
       h.Aim(h.a, enemy->transform().position(), true);
       h.m.bed.StepFrames(20);
       h.Aim(h.a, enemy->transform().position(), false);
       // While the gun's own bullets fly, two weapon pickups one after the other.
       for (const char* weapon : {"PowerUp_Poison", "PowerUp_Ice"}) {
         PowerUps* pickup = h.m.SpawnPickup(weapon, {4.0f, 0.6f, -22.0f});
         if (!h.m.Replicated(pickup)) return false;
         h.m.Touch(h.a, h.m.Copy(h.a, pickup));
         h.m.bed.StepFrames(3);
       }
       h.m.bed.StepFrames(240);
       return enemy->health.value() < 1e5f && h.HostCopyOf<Shoot>(h.a)->weaponIndex.value() == 3;
     }},
    {"a burst of hits queued behind a stalled link",
     [](Honest& h) {
       h.Place(h.a, {0.0f, 0.05f, -10.0f});
       EnemyAI* enemy = h.m.SpawnEnemy("Normal", {0.0f, 0.0f, -6.0f}, 1e5f, 0.0f);
       h.m.bed.StepFrames(90);
       h.Aim(h.a, enemy->transform().position(), true);
       h.m.bed.StepFrames(60);
       // One packet takes 0.9 s: everything sent after it waits and comes at once.
       h.m.bed.network().SetConditions({.latency = 0.9f});
       h.m.bed.StepFrames(1);
       h.m.bed.network().SetConditions({.latency = 0.15f});
       h.m.bed.StepFrames(120);
       h.Aim(h.a, enemy->transform().position(), false);
       h.m.bed.StepFrames(90);
       return enemy->health.value() < 1e5f - 100.0f;
     }},
    {"two players take one pickup",
     [](Honest& h) {
       // Side by side, both bodies reaching into the pickup's zone from either side.
       h.Place(h.a, {-6.8f, 0.05f, -10.0f});
       h.Place(h.b, {-5.2f, 0.05f, -10.0f});
       h.m.bed.StepFrames(60);
       if (!h.m.SpawnPickup("PowerUp_Fire", {-6.0f, 0.6f, -10.0f})) return false;
       h.m.bed.StepFrames(120);
       return h.HostCopyOf<Shoot>(h.a)->weaponIndex.value() == 5 && h.HostCopyOf<Shoot>(h.b)->weaponIndex.value() == 5;
     }},
    {"a pickup that expires, and is removed, as it is taken",
     [](Honest& h) {
       h.Place(h.a, {6.0f, 0.05f, -10.0f});
       h.m.bed.StepFrames(60);
       PowerUps* pickup = h.m.SpawnPickup("PowerUp_VioletFire", {9.0f, 0.6f, -10.0f});
       if (!h.m.Replicated(pickup)) return false;
       h.m.bed.StepFrames(20);
       // The player drives over it just as the host's clock runs out on it, and the
       // host has removed it before the claim arrives.
       h.m.Touch(h.a, h.m.Copy(h.a, pickup));
       {
         vq::Device::Scope scope(h.host);
         pickup->isAvailable.Set(false);
       }
       h.m.bed.StepFrames(1);
       {
         vq::Device::Scope scope(h.host);
         h.host.Destroy(pickup->gameObject());
       }
       h.m.bed.StepFrames(60);
       return h.HostCopyOf<Shoot>(h.a)->weaponIndex.value() == 6;
     }},
    {"a revive by one teammate, then by two",
     [](Honest& h) {
       const glm::vec3 at{-3.0f, 0.05f, -20.0f};
       int revives = 0;
       for (int helpers : {1, 2}) {
         h.Place(h.a, at);
         h.Place(h.b, at + glm::vec3(3.0f, 0.0f, 0.0f));
         if (helpers == 2) h.Place(h.host, at + glm::vec3(-3.0f, 0.0f, 0.0f));
         h.m.bed.StepFrames(40);
         {
           vq::Device::Scope scope(h.a);
           Health::Instance()->TakeHealth(1000);
         }
         if (!h.m.bed.StepUntil([&] { return !h.m.Own<Health>(h.a)->isDead.value(); }, 400)) return false;
         h.m.bed.StepFrames(40);
         ++revives;
         const int credited =
             h.HostCopyOf<PlayerStats>(h.b)->revives.value() + h.HostCopyOf<PlayerStats>(h.host)->revives.value();
         if (credited != revives || h.HostCopyOf<Health>(h.a)->isDead.value()) return false;
       }
       return h.HostCopyOf<PlayerStats>(h.a)->downs.value() == 2;
     }},
    // The host's own steps queued in the frame its timer fills arrive once it is up.
    {"the host's own vehicle revived by a teammate",
     [](Honest& h) {
       const glm::vec3 at{3.0f, 0.05f, -20.0f};
       h.Place(h.host, at);
       h.Place(h.a, at + glm::vec3(3.0f, 0.0f, 0.0f));
       h.m.bed.StepFrames(40);
       {
         vq::Device::Scope scope(h.host);
         Health::Instance()->TakeHealth(1000);
       }
       if (!h.m.bed.StepUntil([&] { return !h.m.Own<Health>(h.host)->isDead.value(); }, 400)) return false;
       h.m.bed.StepFrames(40);
       return h.HostCopyOf<PlayerStats>(h.a)->revives.value() == 1;
     }},
    // The downed device still sees its reviver alive for a lag after the host saw it go down.
    {"a reviver goes down beside the teammate it revives",
     [](Honest& h) {
       const glm::vec3 at{-3.0f, 0.05f, -20.0f};
       h.Place(h.a, at);
       h.Place(h.b, at + glm::vec3(3.0f, 0.0f, 0.0f));
       h.m.bed.StepFrames(40);
       {
         vq::Device::Scope scope(h.a);
         Health::Instance()->TakeHealth(1000);
       }
       h.m.bed.StepFrames(60);
       {
         vq::Device::Scope scope(h.b);
         Health::Instance()->TakeHealth(1000);
       }
       h.m.bed.StepFrames(120);
       return h.HostCopyOf<Health>(h.a)->isDead.value() && h.HostCopyOf<Health>(h.b)->isDead.value() &&
              h.HostCopyOf<Revive>(h.a)->reviveTime.value() > 0.0f;
     }},
};

TEST(HostChecks, WhatHonestDevicesDoAtTheEdgesOfTheRulesIsNeverRefused) {
  for (const HonestCase& c : kHonest) {
    SCOPED_TRACE(c.name);
    Honest h;
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(c.play(h)) << "what the players did did not take effect";
    EXPECT_EQ(LinesWith(h.host, "Refused "), 0u) << "the host refused an honest device";
  }
}

}  // namespace
}  // namespace velquor
