// The menu in a real window (under Xvfb in CI): the program's start through the logo,
// the graphics device it reports, and a name typed on the keyboard.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <set>

#include "WindowedRunner.hpp"
#include "WindowedSteps.hpp"
#include "lobby/Menu.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/render/Window.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

class WindowedMenu : public ::testing::Test {
 protected:
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  std::unique_ptr<app::WindowedRunner> runner;

  void SetUp() override {
    runner = std::make_unique<app::WindowedRunner>(device);
    std::string error;
    if (!runner->Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
  }
  void Frames(int n) { vqtest::WindowFrames(bed, *runner, n); }
  static void Push(SDL_Event e) { vqtest::PushToWindow(e); }
  static void Key(SDL_Scancode code) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = code;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      Push(e);
    }
  }
  static void Type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    e.text.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowedMenu, StartsAtTheLogoFadesIntoTheMenuAndHostsForTheStoredCount) {
  // Every desktop renderer, the test display's software one too, reports a device.
  EXPECT_NE(vq::GraphicsDevice::Of(device).identifier(), 0);
  {
    vq::Device::Scope scope(device);
    device.scenes().Load(MenuSceneLayout::kLogoSceneName);
  }
  Frames(150);
  ASSERT_EQ(device.scenes().activeSceneName(), "Menu");
  {
    vq::Device::Scope scope(device);
    EXPECT_EQ(Menu::PlayersAmount(), 2);  // not the four of a device without graphics
  }
  const vq::Image shot = runner->Capture();
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4 * 97)
    colours.insert(shot.rgba[i] << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
  EXPECT_GT(colours.size(), 10u);  // the set and the buttons, not a blank cover
}

TEST_F(WindowedMenu, ANameTypedOnTheKeyboardIsStoredAndKeysDoNotLeakIntoTheMenu) {
  {
    vq::Device::Scope scope(device);
    device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  }
  Frames(90);
  Key(SDL_SCANCODE_TAB);  // the name field comes first
  Frames(2);
  Key(SDL_SCANCODE_RETURN);  // and Enter starts typing into it
  Frames(2);
  Key(SDL_SCANCODE_BACKSPACE);
  for (int i = 0; i < 6; ++i) Key(SDL_SCANCODE_BACKSPACE);
  Type("Zo");
  Type("ë");
  Key(SDL_SCANCODE_TAB);  // typed, not a move to the next control
  Frames(2);
  vq::Device::Scope scope(device);
  EXPECT_EQ(device.Get<vq::PreferencesStore>().GetString("PlayerName", "?"), "Zoë");
  EXPECT_EQ(Menu::Instance()->index(), 0);
  EXPECT_EQ(Menu::Instance()->playerName->text(), "Zoë");
}

}  // namespace
}  // namespace velquor
