// Pickups: their life on every device, who takes them and when they vanish.
#include <gtest/gtest.h>

#include "PowerUpTestbed.hpp"
#include "core/LostConnection.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "powerups/PickupMessage.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PickupPopup.hpp"

namespace velquor {
namespace {

using vqtest::PowerUpMatch;

// What the device's pickup popup says now ("" when it shows nothing).
std::string PopupText(vq::Device& device) {
  // PickupPopup::Instance() gives the popup of the current device, so the asked device is made
  // current first.
  vq::Device::Scope scope(device);
  const PickupPopup* popup = PickupPopup::Instance().get();
  // A separate text, so that a missing popup is not mistaken for one that shows nothing and fails
  // a comparison with "".
  if (!popup) return "(no popup)";
  // Labels that are not on show stay in the list with an inactive node, so the node's state
  // decides, not the text it still holds.
  for (const FloatingLabels::Label& label : popup->labels)
    if (label.node && label.node->gameObject().activeSelf()) return label.text->text;
  return "";
}

// Out of reach of the vehicles, so a pickup here is taken by an explicit Touch or not at all.
constexpr glm::vec3 kAwayFromVehicles{0.0f, 0.6f, 9.0f};

TEST(Pickup, FlashesForItsLastFiveSecondsThenVanishesEverywhere) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  PowerUps* hostPickup = m.SpawnPickup("PowerUp_Ammo", kAwayFromVehicles);
  ASSERT_NE(hostPickup, nullptr);
  ASSERT_EQ(hostPickup->lifetime, 15.0f);
  const double spawned = m.host().clock().time();
  const vq::NetworkIdentity* identity = hostPickup->identity();
  auto since = [&] { return m.host().clock().time() - spawned; };
  const double frame = m.bed.options().frameTime;
  ASSERT_TRUE(m.Replicated(hostPickup));
  PowerUps* seen = m.Copy(client, hostPickup);

  // With a lifetime of 15 s, the last five seconds start 10 s after the spawn.
  ASSERT_TRUE(m.bed.StepUntil([&] { return hostPickup->startFlashing.value(); }, 1200));
  EXPECT_NEAR(since(), 10.0, 2 * frame);
  // The client blinks its band at its own pace once the flag arrives.
  int toggles = 0;
  bool shown = seen->textureMesh->enabled();
  // Counts the switches seen over one second. At one every 0.18 s about five fit, and four are
  // enough to allow for sampling once a frame.
  for (int f = 0; f < 60; ++f) {
    m.bed.StepFrames(1);
    if (seen->textureMesh->enabled() != shown) ++toggles, shown = !shown;
  }
  EXPECT_GE(toggles, 4) << "one switch every 0.18 s";
  // Only the band blinks; the coloured body must stay visible until the pickup is gone.
  EXPECT_TRUE(seen->colorMesh->enabled());

  ASSERT_TRUE(m.bed.StepUntil([&] { return !hostPickup->isAvailable.value(); }, 600));
  EXPECT_NEAR(since(), 15.0, 2 * frame);
  // The host's flag changes first and the client hides its copy when the news arrives, hence the
  // extra frames.
  ASSERT_TRUE(m.bed.StepUntil([&] { return !seen->colorMesh->enabled(); }, 30)) << "hidden on the client too";
  EXPECT_FALSE(seen->textureMesh->enabled());
  EXPECT_FALSE(seen->mapIndicator->activeSelf());
  EXPECT_FALSE(seen->boxCollider->enabled());
  // Removed by the host 2 s later, once its (silent) sound is over.
  const std::uint32_t netId = identity->netId();
  ASSERT_TRUE(m.bed.StepUntil([&] { return !vqtest::NetTestbed::Find(client, netId); }, 240));
  EXPECT_NEAR(since(), 17.0, 0.2);
}

TEST(Pickup, AClientsPickupVanishesOnItsScreenAtOnceAndEverywhereOnceTheHostAgrees) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  // Both guns start below their maximum, so a gain on either side would show.
  m.Own<Shoot>(client)->currentBullets = 100;
  m.Own<Shoot>(m.host())->currentBullets = 100;
  // Dropped right where the client's vehicle stands: its own physics reports it.
  PowerUps* hostPickup = m.SpawnPickup("PowerUp_Ammo", m.VehiclePosition(client));
  ASSERT_TRUE(m.Replicated(hostPickup));
  PowerUps* seen = m.Copy(client, hostPickup);
  // The client marks its own copy as taken without waiting for an answer. The check after this
  // depends on stopping at the very first frame where that is so.
  ASSERT_TRUE(m.bed.StepUntil([&] { return !seen->isAvailable.value(); }, 30));
  EXPECT_TRUE(hostPickup->isAvailable.value()) << "the host has not heard yet";
  m.bed.StepFrames(1);
  EXPECT_FALSE(seen->colorMesh->enabled()) << "gone from the picker's screen";
  ASSERT_TRUE(m.bed.StepUntil([&] { return !hostPickup->isAvailable.value(); }, 30));
  EXPECT_TRUE(m.bed.StepUntil([&] { return !hostPickup->colorMesh->enabled(); }, 2)) << "and from the host's";
  // 100 + 250 = 350: the pickup was counted once, even though both the client and the host marked
  // it as taken.
  EXPECT_EQ(m.Own<Shoot>(client)->currentBullets, 350);
  EXPECT_EQ(m.Own<Shoot>(m.host())->currentBullets, 100) << "the host's vehicle was nowhere near";
  EXPECT_EQ(PopupText(client), "+250 ammunition") << "the picker is told what it got";
  EXPECT_EQ(PopupText(m.host()), "") << "and only the picker";
}

// Each kind's popup in both languages, saying what the pickup really changed.
TEST(Pickup, APopupSaysWhatThePickupGaveInThePlayersLanguage) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  using Type = PowerUps::PowerUpType;
  // The two numbers are what the pickup really added, not what it offers, so 0 stands for a full
  // gun or full health.
  const struct {
    Type type;
    int ammunition, health;
    const char* english;
    const char* spanish;
  } cases[] = {
      {Type::Ammo, 250, 0, "+250 ammunition", "+250 munición"},
      {Type::Ammo, 0, 0, "Ammunition full", "Munición al máximo"},
      {Type::Health, 0, 30, "+30 health", "+30 salud"},
      {Type::Health, 0, 0, "Health full", "Salud al máximo"},
      {Type::Weapon_Fire, 120, 0, "Fire gun\n+120 ammunition", "Cañón de fuego\n+120 munición"},
      {Type::Weapon_PoisonIce, 0, 0, "Poison-ice gun\nAmmunition full", "Cañón de veneno y hielo\nMunición al máximo"},
      {Type::Bomb, 0, 0, "Bomb!", "¡Bomba!"},
      {Type::IceBomb, 0, 0, "Ice bomb!", "¡Bomba de hielo!"},
      {Type::PoisonBomb, 0, 0, "Poison bomb!", "¡Bomba de veneno!"},
      {Type::InstantKill, 0, 0, "Instant kill: 10 s", "Muerte instantánea: 10 s"},
  };
  vq::Device::Scope scope(m.host());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    // The language is set in every round, since the previous case left it on Spanish.
    vq::SystemLanguage::Of(m.host()).SetOverride("en");
    EXPECT_EQ(PickupMessage(c.type, c.ammunition, c.health), c.english);
    vq::SystemLanguage::Of(m.host()).SetOverride("es");
    EXPECT_EQ(PickupMessage(c.type, c.ammunition, c.health), c.spanish);
  }
  EXPECT_EQ(m.host().log().Count(vq::LogLevel::Warning), 0u) << "every text has its row";
}

TEST(Pickup, ADownedVehicleStillTakesAPickupAndHealingThenDoesNothing) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  Health* health = m.Own<Health>(m.host());
  {
    vq::Device::Scope scope(m.host());
    // Damage equal to the maximum health brings the vehicle down through the normal path, instead
    // of setting the flag by hand.
    health->TakeHealth(health->maxHealth);
  }
  ASSERT_TRUE(health->isDead.value());
  PowerUps* pickup = m.SpawnPickup("PowerUp_Health", m.VehiclePosition(m.host()));
  ASSERT_TRUE(m.bed.StepUntil([&] { return !pickup->isAvailable.value(); }, 30)) << "taken by the downed vehicle";
  // Time for a heal to take effect, if one were wrongly applied.
  m.bed.StepFrames(10);
  EXPECT_EQ(health->currentHealth, 0);
  EXPECT_TRUE(health->isDead.value());
}

// Each device decides by its own copy's flag. Neither take is undone when the claims meet on the
// host, so one pickup can give ammunition to both.
TEST(Pickup, TwoDevicesThatBothStillSeeItAvailableBothTakeIt) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  PowerUps* hostPickup = m.SpawnPickup("PowerUp_Ammo", kAwayFromVehicles);
  ASSERT_TRUE(m.Replicated(hostPickup));
  for (const auto& d : m.bed.devices()) m.Own<Shoot>(*d)->currentBullets = 100;
  // In the same frame, before either claim has crossed the wire.
  m.Touch(m.host(), hostPickup);
  m.Touch(client, m.Copy(client, hostPickup));
  m.bed.StepFrames(10);
  EXPECT_EQ(m.Own<Shoot>(m.host())->currentBullets, 350);
  EXPECT_EQ(m.Own<Shoot>(client)->currentBullets, 350);
  EXPECT_FALSE(hostPickup->isAvailable.value());
  // A later touch finds it gone.
  m.Touch(client, m.Copy(client, hostPickup));
  // The client's copy is now marked as taken, so a second touch must not add another 250.
  EXPECT_EQ(m.Own<Shoot>(client)->currentBullets, 350);
}

TEST(Pickup, TheShotgunPickupIsUsedUpAndPlaysItsSoundButChangesNothing) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  Shoot* gun = m.Own<Shoot>(m.host());
  gun->currentBullets = 100;
  PowerUps* pickup = m.SpawnPickup("PowerUp_Shootgun", kAwayFromVehicles);
  m.bed.StepFrames(1);
  // The effect is tried by direct touch, with the gun at 100 so that any added ammunition would be
  // noticed.
  m.Touch(m.host(), pickup);
  EXPECT_FALSE(pickup->isAvailable.value());
  EXPECT_TRUE(pickup->audioSource->isPlaying());
  m.bed.StepFrames(5);
  EXPECT_EQ(gun->currentBullets, 100);
  EXPECT_EQ(gun->weaponIndex.value(), 0);
}

TEST(Pickup, ADeviceCutOffFromItsHostTakesNothing) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  PowerUps* hostPickup = m.SpawnPickup("PowerUp_Ammo", kAwayFromVehicles);
  ASSERT_TRUE(m.Replicated(hostPickup));
  m.Own<Shoot>(client)->currentBullets = 100;
  PowerUps* seen = m.Copy(client, hostPickup);
  {
    vq::Device::Scope scope(client);
    // Sets the flag by hand on the client alone; the test network keeps running, so the refusal
    // must come from the flag and not from a lost message.
    LostConnection::instance()->lostConnection = true;
  }
  m.Touch(client, seen);
  // The copy must stay available as well: marking it as taken would hide a pickup that gave
  // nothing.
  EXPECT_TRUE(seen->isAvailable.value());
  EXPECT_EQ(m.Own<Shoot>(client)->currentBullets, 100);
}

}  // namespace
}  // namespace velquor
