// The fight as a player sees it (a real window, under Xvfb in CI): enemies that show
// their states and their health, the damage the player deals, what a pickup gave, and
// the red edges of the player's own losses. With VELQUOR_TEST_SHOTS set, the frames are
// written there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "WindowedRunner.hpp"
#include "WindowedSteps.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemyLook.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/ui/Canvas.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/SettingsFlags.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/DamageNumbers.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/HurtFeedback.hpp"
#include "vehicle/PickupPopup.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

// Draws the host device of one testbed in a hidden window and compares pixels. A test places what
// it needs with Spawn() or Instantiate(), lets Frames() run, takes pictures with Shot(), then
// finds an object in them through OnScreen() and counts matching pixels around it with Count().
// Much of this rests on things standing still between the picture and the moment OnScreen() is
// asked.
class CombatLooks : public ::testing::Test {
 protected:
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  // Declared after `bed` so that it is destroyed first: it is built on the bed's host device.
  std::unique_ptr<app::WindowedRunner> runner;

  void SetUp() override {
    ASSERT_TRUE(bed.StartAll());
    runner = std::make_unique<app::WindowedRunner>(bed.host());
    std::string error;
    // Without a display the tests are skipped, not failed.
    if (!runner->Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
    Frames(2);
    // Makes the host the current device, whose objects the Instance() lookups below return.
    vq::Device::Scope scope(bed.host());
    // The enemies here are the test's, standing still where it puts them.
    if (EnemySpawner* spawner = EnemySpawner::Instance().get()) spawner->SetEnabled(false);
  }

  void Frames(int n) { vqtest::WindowFrames(bed, *runner, n); }
  vq::Image Shot(const char* name) {
    vq::Image image = vqtest::WindowShot(bed, *runner);
    // The picture is returned either way; the variable only adds a copy on disk, named after
    // `name` in the folder it gives.
    if (const char* dump = std::getenv("VELQUOR_TEST_SHOTS"))
      vq::Screenshot::SavePng(image, std::string(dump) + "/" + name + ".png");
    return image;
  }
  glm::vec3 Vehicle() {
    // Opens its own scope, so it can be called with or without one already open; Spawn() calls it
    // inside its own.
    vq::Device::Scope scope(bed.host());
    return Player::Instance()->transform().position();
  }
  // Puts an enemy at an offset from the vehicle and hands it to the network. Gives null when the
  // template cannot be made or has no EnemyAI, so callers assert the result before using it.
  EnemyAI* Spawn(const char* size, glm::vec3 fromVehicle) {
    vq::Device::Scope scope(bed.host());
    vq::GameObject* o = bed.host().Instantiate(size, Vehicle() + fromVehicle);
    EnemyAI* ai = o ? o->GetComponent<EnemyAI>() : nullptr;
    if (!ai) return nullptr;
    // Both are set before the network spawn, so the enemy enters play with them. A health of 100
    // makes damage read as percent, and a speed of 0 keeps the enemy where the pixel counts look
    // for it.
    ai->health.Set(100.0f);
    ai->defaultSpeed = 0.0f;
    vq::NetworkManager::Of(bed.host()).Spawn(*o);
    return ai;
  }
  glm::vec2 OnScreen(glm::vec3 world) {
    // Keeps x and y only, in pixels with y counted from the bottom, which is how Count() reads the
    // image.
    return glm::vec2(vq::Camera::DrawnProjection(bed.host()).WorldToScreenPoint(world));
  }
  // Pixels within `half` of `centre` that pass `test`.
  template <class Test>
  static int Count(const vq::Image& image, glm::vec2 centre, int half, Test test) {
    int count = 0;
    // Covers a square of 2 * half + 1 pixels a side, so a `half` of 10 looks at 21 x 21 = 441
    // pixels. Positions outside the image are passed over, not counted.
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
      for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x)
        if (x >= 0 && y >= 0 && x < image.width && y < image.height && test(image.PixelFromBottom(x, y))) ++count;
    return count;
  }
};

// Photographs four enemies unharmed, then gives each a different fate and photographs them again.
// Comparing the two pictures at the same spots leaves out whatever ground already had the colour
// looked for.
TEST_F(CombatLooks, EnemiesShowTheirStatesTheirHealthAndTheirDeath) {
  EnemyAI* frozen = Spawn("Baby", {-5.0f, 0.0f, 4.0f});
  EnemyAI* hurt = Spawn("Normal", {0.0f, 0.0f, 6.0f});
  EnemyAI* poisoned = Spawn("Giant", {5.5f, 0.0f, 4.0f});
  EnemyAI* dying = Spawn("Normal", {-1.0f, 0.0f, -3.5f});
  ASSERT_TRUE(frozen && hurt && poisoned && dying);
  Frames(90);  // risen
  ASSERT_TRUE(frozen->initialized && poisoned->initialized);
  const vq::Image plain = Shot("enemies-plain");
  {
    vq::Device::Scope scope(bed.host());
    frozen->RpcEnemyState(EnemyAI::EnemyState::Frozen);
    poisoned->RpcEnemyState(EnemyAI::EnemyState::Poison);
    hurt->TakeHealth(35.0f, nullptr);
    dying->health.Set(0.0f);
  }
  Frames(8);  // past the hurt one's flash; the death's burst still flying
  const vq::Image shown = Shot("enemies-states");

  EXPECT_EQ(frozen->enemyLook->state(), EnemyLook::State::Frozen);
  EXPECT_EQ(poisoned->enemyLook->state(), EnemyLook::State::Poisoned);
  EXPECT_EQ(dying->enemyLook->state(), EnemyLook::State::Dead);
  // Either sign will do: a burst may have stopped playing while its particles are still in the
  // air.
  EXPECT_TRUE(dying->enemyLook->deathBurst->isPlaying() || !dying->enemyLook->deathBurst->particles().empty());
  // Projected when called, after both pictures were taken, and used on both; that holds because
  // neither the enemies nor the view move in between.
  auto middle = [&](const EnemyAI* e) { return OnScreen(e->skinnedMesh->transform().position()); };
  // The sums are done in int, so a red of 250 gives 270 and does not wrap round at 256.
  auto icy = [](glm::u8vec4 p) { return p.b > p.r + 20 && p.b > 150; };
  auto sickly = [](glm::u8vec4 p) { return p.g > p.r + 20 && p.g > 120 && p.b < p.g; };
  // The square here is 25 x 25 = 625 pixels, of which at least 61 must have turned; the Giant's
  // below is 33 x 33 = 1089, with at least 81.
  EXPECT_GT(Count(shown, middle(frozen), 12, icy), Count(plain, middle(frozen), 12, icy) + 60) << "the Baby turned icy";
  EXPECT_GT(Count(shown, middle(poisoned), 16, sickly), Count(plain, middle(poisoned), 16, sickly) + 80)
      << "the Giant turned green";

  // Only the hurt one carries a bar, about two thirds full, over its head.
  EXPECT_TRUE(hurt->enemyLook->healthBar->activeInHierarchy());
  EXPECT_FALSE(frozen->enemyLook->healthBar->activeInHierarchy()) << "unhurt: no bar";
  EXPECT_FALSE(dying->enemyLook->healthBar->activeInHierarchy()) << "dead: no bar";
  // 100 less the hit of 35 leaves 65, a fill of 0.65.
  EXPECT_NEAR(hurt->enemyLook->barFill->fillAmount, 0.65f, 1e-3f);
  // The bar faces the camera and reads left to right however the enemy turns, reflected
  // by the spawner or not.
  for (const float mirror : {1.0f, -1.0f})
    for (const float yaw : {70.0f, 150.0f, -110.0f}) {
      SCOPED_TRACE(testing::Message() << "yaw " << yaw << " mirror " << mirror);
      {
        vq::Device::Scope scope(bed.host());
        hurt->transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        // A scale of -1 in x mirrors everything under the enemy, and would turn the bar back to
        // front if its look did not make up for it.
        hurt->transform().SetLocalScale({mirror, 1.0f, 1.0f});
      }
      // The bar is measured only after a frame has run with the new turn and scale.
      Frames(1);
      vq::Device::Scope scope(bed.host());
      const vq::Transform& camera = vq::Camera::Main(bed.host())->transform();
      const vq::Canvas& canvas = *hurt->enemyLook->healthBar->GetComponent<vq::Canvas>();
      // Measures the bar by three of its corners in the world: left to right is the reading
      // direction, bottom to top its upright.
      const glm::vec3 left = canvas.CanvasToWorld({0.0f, 0.0f}),
                      right = canvas.CanvasToWorld({canvas.worldSize.x, 0.0f});
      const glm::vec3 up = canvas.CanvasToWorld({0.0f, canvas.worldSize.y});
      // A dot product above 0.999 allows about 2.5 degrees of tilt. A mirrored bar would give
      // about -1, so this catches a wrong reading direction as well as a wrong angle.
      EXPECT_GT(glm::dot(glm::normalize(right - left), camera.right()), 0.999f);
      EXPECT_GT(glm::dot(glm::normalize(up - left), camera.up()), 0.999f);
    }
  Shot("enemies-turned");
  const glm::vec2 bar = OnScreen(hurt->enemyLook->healthBar->transform().position());
  auto red = [](glm::u8vec4 p) { return p.r > 180 && p.g < 110 && p.b < 110; };
  // Looks 10 pixels left of the bar's middle, inside the part that a fill of 0.65 from the left
  // covers. More than 20 of the 9 x 9 = 81 pixels must be red. The picture is the one from before
  // the turns, as the bar keeps its place while the enemy turns.
  EXPECT_GT(Count(shown, bar - glm::vec2(10.0f, 0.0f), 4, red), 20) << "the bar's red is drawn there";
}

TEST_F(CombatLooks, HitsShowTheirDamageAndPickupsWhatTheyGave) {
  EnemyAI* target = Spawn("Giant", {0.0f, 0.0f, 6.0f});
  ASSERT_TRUE(target);
  Frames(90);
  {
    vq::Device::Scope scope(bed.host());
    DamageNumbers& numbers = *DamageNumbers::Instance();
    const glm::vec3 at = target->transform().position() + glm::vec3(0.0f, 1.2f, -0.8f);
    // Three hits of 10 on one enemy in the same moment, as the bullets of one volley land, must
    // add up in a single label.
    for (int bullet = 0; bullet < 3; ++bullet) numbers.ShowDamage(target->gameObject(), at, 10.0f, {1, 0.85f, 0.4f, 1});
    ASSERT_EQ(numbers.showing(), 1) << "one volley, one number";
    target->ShowHit();
    PickupPopup::Instance()->ShowOver(Player::Instance()->gameObject(), "+250 ammunition", {1, 0.9f, 0.5f, 1});
  }
  Frames(6);
  Shot("hit-and-pickup");
  vq::Device::Scope scope(bed.host());
  EXPECT_EQ(DamageNumbers::Instance()->showing(), 1);
  EXPECT_EQ(PickupPopup::Instance()->showing(), 1);
  Frames(60);
  EXPECT_EQ(DamageNumbers::Instance()->showing(), 0) << "gone within a second";
  EXPECT_EQ(PickupPopup::Instance()->showing(), 1) << "a pickup's popup stays longer";

  // A player who switched damage numbers off sees none.
  SettingsFlags::Current().DamageNumbersEnabled = false;
  // Checked with no frame in between: the setting has to stop the figure in ShowDamage itself, not
  // at a later update.
  DamageNumbers::Instance()->ShowDamage(target->gameObject(), target->transform().position(), 10.0f, glm::vec4(1));
  EXPECT_EQ(DamageNumbers::Instance()->showing(), 0);
}

// Volleys a few frames apart on one enemy each show their figure, side by side, not
// on top of each other; a lane frees again once its figure has gone.
TEST_F(CombatLooks, TheFiguresOfSuccessiveVolleysRiseBesideEachOther) {
  EnemyAI* target = Spawn("Giant", {0.0f, 0.0f, 6.0f});
  ASSERT_TRUE(target);
  Frames(90);
  glm::vec3 at;
  // Leaves the struck point in `at`, worked out anew for each call from where the target stands.
  auto volley = [&] {
    vq::Device::Scope scope(bed.host());
    at = target->transform().position() + glm::vec3(0.0f, 1.2f, -0.8f);
    DamageNumbers::Instance()->ShowDamage(target->gameObject(), at, 120.0f, {1, 0.85f, 0.4f, 1});
  };
  auto centres = [&] {
    std::vector<glm::vec2> out;
    for (const FloatingLabels::Label& label : DamageNumbers::Instance()->labels)
      if (label.node->gameObject().activeSelf())
        if (const auto corners = label.node->ScreenCorners()) out.push_back(((*corners)[0] + (*corners)[2]) * 0.5f);
    return out;
  };
  for (int v = 0; v < 3; ++v) {
    volley();
    Frames(9);  // more than the tenth of a second that adds hits up
  }
  Shot("volleys-side-by-side");
  vq::Device::Scope scope(bed.host());
  const std::vector<glm::vec2> shown = centres();
  ASSERT_EQ(shown.size(), 3u);
  // A three-figure number is about 1.9 of its font size wide.
  const float figure = 1.9f * static_cast<float>(DamageNumbers::Instance()->labels[0].text->fontSize) *
                       vq::Camera::ViewportSize(bed.host()).y / 720.0f;
  // Compares every pair once, by sideways distance only: the figures rise, so a difference in
  // height between an older and a newer one does not show that they have separate lanes.
  for (std::size_t a = 0; a < shown.size(); ++a)
    for (std::size_t b = a + 1; b < shown.size(); ++b)
      EXPECT_GE(std::abs(shown[a].x - shown[b].x), figure) << "figures " << a << " and " << b << " overlap";
  Frames(60);
  // The next figure can only be expected in the middle if no older one is still holding a lane.
  ASSERT_EQ(DamageNumbers::Instance()->showing(), 0);
  volley();
  Frames(1);
  const std::vector<glm::vec2> again = centres();
  ASSERT_EQ(again.size(), 1u);
  // One frame after the hit, the figure may be at most 4 pixels to either side of the struck
  // point.
  EXPECT_NEAR(again[0].x, OnScreen(target->transform().position() + glm::vec3(0.0f, 1.2f, -0.8f)).x, 4.0f)
      << "with none beside it, a figure rises where the bullet struck";
}

// Every kind of pickup in two rows before the vehicle: each stands out from the ground.
TEST_F(CombatLooks, EveryPickupStandsOutFromTheGround) {
  const char* kinds[] = {"PowerUp_Poison",    "PowerUp_Ice",         "PowerUp_Lightning", "PowerUp_Fire",
                         "PowerUp_PoisonIce", "PowerUp_VioletFire",  "PowerUp_Ammo",      "PowerUp_Health",
                         "PowerUp_Bomb",      "PowerUp_InstantKill", "PowerUp_IceBomb",   "PowerUp_PoisonBomb"};
  std::vector<vq::Ref<vq::GameObject>> items;
  {
    vq::Device::Scope scope(bed.host());
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
      // Six to a row, 3 units apart from -7.5 to 7.5, with the second row 4 units further on. The
      // ninth item, i = 8, is in column 2 of row 1: x = -7.5 + 6 = -1.5 and z = 6.
      const glm::vec3 at{-7.5f + 3.0f * static_cast<float>(i % 6), 0.6f, 2.0f + 4.0f * static_cast<float>(i / 6)};
      items.emplace_back(bed.host().Instantiate(kinds[i], Vehicle() + at));
      ASSERT_TRUE(items.back()) << kinds[i];
    }
  }
  Frames(90);
  const vq::Image image = Shot("pickups");
  // A middling green: (90, 130, 70) counts as ground, while a green of 190 or more does not, so a
  // bright green item still stands out.
  auto ground = [](glm::u8vec4 p) { return p.g > p.r + 15 && p.g > p.b + 30 && p.g < 190; };
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(kinds[i]);
    const glm::vec2 at = OnScreen(items[i]->transform().position());
    // 441 is the 21 x 21 square that a `half` of 10 covers, so at most 219 of its pixels may look
    // like ground. Changing the 10 means changing the 441 with it.
    EXPECT_LT(Count(image, at, 10, ground), 441 / 2) << "most of the item is not ground";
  }
}

TEST_F(CombatLooks, TheEdgesFlashRedWhenTheVehicleIsHurt) {
  Frames(10);
  const vq::Image before = Shot("hurt-before");
  auto reddish = [](glm::u8vec4 p) { return p.r > p.g + 60 && p.r > p.b + 60; };
  // With a `half` of 6 this covers columns 2 to 14, wholly inside the picture: 169 pixels, of
  // which more than 100 must turn red beyond those that were so before.
  const glm::vec2 edge{8.0f, static_cast<float>(before.height) / 2.0f};
  {
    vq::Device::Scope scope(bed.host());
    Health::Instance()->TakeHealth(25);
  }
  // Taken straight after the loss, with no extra frames, because the flash starts to fade.
  const vq::Image flashed = Shot("hurt-flash");
  EXPECT_GT(Count(flashed, edge, 6, reddish), Count(before, edge, 6, reddish) + 100) << "the left edge glows red";
  // 150 pixels above the centre, as y counts upwards here.
  const glm::vec2 middle{static_cast<float>(before.width) / 2.0f, static_cast<float>(before.height) / 2.0f + 150.0f};
  EXPECT_LT(Count(flashed, middle, 6, reddish), 20) << "the middle of the view stays clear";
  Frames(40);
  const vq::Image after = Shot("hurt-after");
  // Set against the picture from before the loss, with 10 pixels of slack, so red that belongs to
  // the scene does not count as a flash that stayed.
  EXPECT_LT(Count(after, edge, 6, reddish), Count(before, edge, 6, reddish) + 10) << "and fades within a second";
}

}  // namespace
}  // namespace velquor
