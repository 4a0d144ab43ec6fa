// A whole single-player round in a real window (under Xvfb in CI), played with the
// mouse: Play, Single player, the game, two kills with the aiming stick held towards
// the nearest enemy, the vehicle downed by the enemies, the round-over screen with its
// reward, Home, and the menu again with the reward in the wallet. Each stop is written
// as a PNG under the build tree's screenshots/round folder.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <set>

#include "EnemyAim.hpp"
#include "WindowedRunner.hpp"
#include "WindowedSteps.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/render/Window.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/RectNode.hpp"
#include "round/DeathMenu.hpp"
#include "progression/Money.hpp"
#include "round/RoundReward.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {
namespace {

class WindowedRound : public ::testing::Test {
 protected:
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  std::unique_ptr<app::WindowedRunner> runner;
  std::filesystem::path shots = std::filesystem::path(VELQUOR_BINARY_DIR) / "screenshots" / "round";

  void SetUp() override {
    vq::SystemLanguage::Of(device).SetOverride("English");
    runner = std::make_unique<app::WindowedRunner>(device);
    std::string error;
    if (!runner->Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
    std::filesystem::create_directories(shots);
  }
  void Frame() { vqtest::WindowFrames(bed, *runner); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }
  // Draws a frame, reads it back and keeps it as `name`.png.
  vq::Image Shot(const std::string& name) {
    vq::Image image = vqtest::WindowShot(bed, *runner);
    EXPECT_TRUE(vq::Screenshot::SavePng(image, (shots / (name + ".png")).string()));
    return image;
  }
  // SDL mouse events in window coordinates (top-left origin) from bottom-left pixels.
  void Mouse(Uint32 type, glm::vec2 bottomLeft) {
    vqtest::PushMouse(type, bottomLeft, runner->window().DrawableSize().y);
  }
  // A click at the centre of the node, as a player's mouse would.
  void Click(const vq::Transform* node) {
    ASSERT_NE(node, nullptr);
    const vq::RectNode* rect = node->gameObject().GetComponent<vq::RectNode>();
    ASSERT_NE(rect, nullptr);
    const std::optional<glm::vec2> at = rect->ScreenPivot();
    ASSERT_TRUE(at.has_value());
    Mouse(SDL_MOUSEBUTTONDOWN, *at);
    Frames(2);
    Mouse(SDL_MOUSEBUTTONUP, *at);
    Frames(2);
  }
  const vq::Transform* Named(const char* name) {
    const vq::GameObject* object = device.FindObject(name);
    return object ? &object->transform() : nullptr;
  }
  int Kills() {
    vq::Device::Scope scope(device);
    const PlayerStats* stats = PlayerStats::Instance().get();
    return stats ? stats->kills.value() : -1;
  }
  // The pixel a tenth of the way into the node from its left edge, at mid-height: the
  // node's own fill, clear of a centred label.
  static glm::u8vec4 FillOf(const vq::Image& image, const vq::Transform* node) {
    const vq::RectNode* rect = node ? node->gameObject().GetComponent<vq::RectNode>() : nullptr;
    const auto corners = rect ? rect->ScreenCorners() : std::nullopt;
    if (!corners) return glm::u8vec4(0);
    const glm::vec2 at = (*corners)[0] + rect->ScreenSize() * glm::vec2(0.1f, 0.5f);
    return image.PixelFromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
  }
  // The buttons' and the vehicle's orange.
  static bool Orange(glm::u8vec4 p) { return p.r > 180 && p.g > 70 && p.g < 150 && p.b < 80; }
  static int Colours(const vq::Image& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4 * 97)
      colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    return static_cast<int>(colours.size());
  }
};

TEST_F(WindowedRound, PlayedFromTheMenuToTheRoundOverScreenAndHomeWithTheRewardInTheWallet) {
  {
    vq::Device::Scope scope(device);
    device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  }
  Frames(90);
  const int moneyBefore = device.Get<vq::PreferencesStore>().GetInt("Money", 0);
  const vq::Image menu = Shot("1-menu");
  EXPECT_GT(Colours(menu), 10) << "the menu, not a blank cover";
  EXPECT_TRUE(Orange(FillOf(menu, Named("Play")))) << "the Play button is drawn where it is clicked";

  // Play, then Single player once the play interface has come in.
  Click(Named("Play"));
  Frames(60);
  Shot("2-mode-select");
  Click(Named("Singleplayer"));
  ASSERT_TRUE(FramesUntil(
      [&] {
        vq::Device::Scope scope(device);
        return device.scenes().activeSceneName() == "Game" && Health::Instance() && DeathMenu::instance();
      },
      600));
  Frames(90);  // the cover fades out
  const vq::Image game = Shot("3-game");
  EXPECT_GT(Colours(game), 10) << "the arena, not the loading cover";
  int body = 0;
  for (int y = game.height / 2 - 30; y < game.height / 2 + 30; ++y)
    for (int x = game.width / 2 - 30; x < game.width / 2 + 30; ++x) body += Orange(game.PixelFromBottom(x, y));
  EXPECT_GT(body, 100) << "the local vehicle at the centre";

  // The right half of the window: held, it aims and fires. The finger follows the
  // direction of the nearest enemy until two have fallen.
  const glm::ivec2 size = runner->window().DrawableSize();
  const glm::vec2 touch(size.x * 0.75f, size.y * 0.35f);
  constexpr float kReach = 80.0f;
  Mouse(SDL_MOUSEBUTTONDOWN, touch);
  for (int f = 0; f < 60 * 90 && Kills() < 2; ++f) {
    std::optional<glm::vec2> aim;
    {
      vq::Device::Scope scope(device);
      aim = app::AimAtNearestEnemy(device);
    }
    Mouse(SDL_MOUSEMOTION, touch + aim.value_or(glm::vec2(0.0f, 1.0f)) * kReach);
    Frame();
  }
  Mouse(SDL_MOUSEBUTTONUP, touch);
  ASSERT_GE(Kills(), 2) << "two enemies in 90 seconds of aiming and firing";
  Shot("4-two-kills");

  // Hands off: the enemies bring the vehicle down, and the round ends 1.5 s later.
  DeathMenu* screen = [&] {
    vq::Device::Scope scope(device);
    return DeathMenu::instance().get();
  }();
  ASSERT_TRUE(FramesUntil([&] { return screen->paidOut(); }, 60 * 90)) << "the enemies never finished the vehicle";
  const int kills = Kills();
  Frames(75);  // the one-second cross-fade
  const int reward = RoundReward(kills);
  EXPECT_EQ(screen->rewardPaid(), reward);
  EXPECT_GE(reward, 1);
  EXPECT_EQ(screen->reward->ShownText(), "Reward " + std::to_string(reward) + "$");
  const vq::Image over = Shot("5-round-over");
  // The panel's dark blue-grey in its left margin (the rows start further in), and the
  // Home button on it.
  const glm::u8vec4 panel = FillOf(over, screen->transform().Find("Panel"));
  EXPECT_NEAR(panel.r, 31, 10);
  EXPECT_NEAR(panel.g, 33, 10);
  EXPECT_NEAR(panel.b, 43, 10);
  EXPECT_TRUE(Orange(FillOf(over, screen->transform().Find("Panel/Home"))));

  Click(screen->transform().Find("Panel/Home"));
  ASSERT_TRUE(FramesUntil([&] { return device.scenes().activeSceneName() == "Menu"; }, 300));
  Frames(90);  // the menu's first frames lift the cover
  const vq::Image again = Shot("6-menu-again");
  EXPECT_GT(Colours(again), 10) << "the menu, not the loading cover";
  EXPECT_TRUE(Orange(FillOf(again, Named("Play"))));
  EXPECT_EQ(device.Get<vq::PreferencesStore>().GetInt("Money", -1), moneyBefore + reward);
  vq::Device::Scope scope(device);
  ASSERT_TRUE(Money::Instance());
  EXPECT_EQ(Money::Instance()->money, moneyBefore + reward);
}

}  // namespace
}  // namespace velquor
