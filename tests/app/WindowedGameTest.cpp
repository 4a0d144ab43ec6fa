// The game as a player sees it: a real window (under Xvfb in CI), the game scene
// drawn, input arriving as window events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <set>

#include "WindowedRunner.hpp"
#include "WindowedSteps.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Window.hpp"
#include "platform/runtime/Camera.hpp"
#include "scenes/VehicleTemplate.hpp"
#include "support/GameTestbed.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/ui/RectNode.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/Revive.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

// Runs the game in a hidden window, feeds it synthetic SDL events and judges the outcome from
// read-back pixels and from the host device's state. The fixture starts the testbed, then attaches
// a runner to its host; when no window opens, the tests are skipped. Frames reads queued events
// before it steps, whereas Shot steps one more frame without reading any, so an input must be
// followed by Frames before it can show in a picture or in the state.
class WindowedGame : public ::testing::Test {
 protected:
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  // Declared after bed so that it is destroyed first, while the host device it was built on still
  // exists.
  std::unique_ptr<app::WindowedRunner> runner;

  void SetUp() override {
    ASSERT_TRUE(bed.StartAll());
    runner = std::make_unique<app::WindowedRunner>(bed.host());
    std::string error;
    if (!runner->Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
  }

  void Frames(int n) { vqtest::WindowFrames(bed, *runner, n); }
  vq::Image Shot() { return vqtest::WindowShot(bed, *runner); }
  Player* Local() {
    vq::Device::Scope scope(bed.host());
    return Player::Instance().get();
  }
  void Mouse(Uint32 type, glm::vec2 bottomLeft) {
    // The height flips y for SDL: in a drawable 720 pixels high, y = 300 is sent as 720 - 1 - 300
    // = 419.
    vqtest::PushMouse(type, bottomLeft, runner->window().DrawableSize().y);
  }
};

TEST_F(WindowedGame, ShowsTheSceneWithTheLocalVehicleAtTheCentre) {
  Frames(120);
  const vq::Image image = Shot();
  std::set<std::uint32_t> colours;
  // Samples every 97th pixel (4 bytes each); the i + 3 bound keeps a whole pixel inside the buffer
  // and ends the loop at once on an empty image.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4 * 97)
    colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
  EXPECT_GT(colours.size(), 10u);
  // The body's orange, lit or in shade, within a small box around the centre.
  int bodyPixels = 0;
  // The box holds 120 x 120 = 14400 pixels, so the threshold of 200 asks for under 2% of it.
  for (int y = image.height / 2 - 60; y < image.height / 2 + 60; ++y)
    for (int x = image.width / 2 - 60; x < image.width / 2 + 60; ++x) {
      const glm::u8vec4 p = image.PixelFromBottom(x, y);
      if (p.r > 150 && p.g > 50 && p.g < 140 && p.b < 80) ++bodyPixels;
    }
  EXPECT_GT(bodyPixels, 200);
}

TEST_F(WindowedGame, DraggingTheDrivingStickDrivesAndItsBaseFollowsTheTouch) {
  Frames(30);
  const glm::vec2 touch(420.0f, 300.0f);  // left half: the driving stick
  const vq::Image before = Shot();
  const glm::vec3 start = Local()->transform().position();
  Mouse(SDL_MOUSEBUTTONDOWN, touch);
  Mouse(SDL_MOUSEMOTION, touch + glm::vec2(0.0f, 80.0f));  // stick up: drive forward (+z)
  Frames(2);
  const vq::Image held = Shot();
  // The base is drawn under the finger now.
  const glm::u8vec4 a = before.PixelFromBottom(static_cast<int>(touch.x) + 70, static_cast<int>(touch.y));
  const glm::u8vec4 b = held.PixelFromBottom(static_cast<int>(touch.x) + 70, static_cast<int>(touch.y));
  // Compares channel sums: if the spot summed to 300 before the touch, it must now reach at least
  // 331.
  EXPECT_GT(b.r + b.g + b.b, a.r + a.g + a.b + 30);
  // With the two frames and the shot above, the stick is held for 63 frames, just over a second of
  // game time.
  Frames(60);
  const glm::vec3 now = Local()->transform().position();
  EXPECT_GT(now.z - start.z, 3.0f);
  Mouse(SDL_MOUSEBUTTONUP, touch + glm::vec2(0.0f, 80.0f));
  Frames(2);
  EXPECT_EQ(Local()->input, glm::vec2(0.0f));
}

// A downed vehicle shows its revive text ("0%") floating above it, on the world-space
// canvas that every device draws.
TEST_F(WindowedGame, ADownedVehicleShowsItsReviveTextAboveIt) {
  Frames(30);
  Revive* revive = Local()->gameObject().GetComponent<Revive>();
  const vq::RectNode* label = revive->healthText->gameObject().GetComponent<vq::RectNode>();
  auto brightPixels = [&](const vq::Image& image) {
    const std::optional<glm::vec2> at = label->ScreenPivot();
    // -1 keeps "no place on the screen" apart from a label that has a place but no bright pixels,
    // which counts 0.
    if (!at) return -1;
    int bright = 0;
    for (int y = static_cast<int>(at->y) - 12; y < static_cast<int>(at->y) + 12; ++y)
      for (int x = static_cast<int>(at->x) - 30; x < static_cast<int>(at->x) + 30; ++x) {
        const glm::u8vec4 p = image.PixelFromBottom(x, y);
        if (p.r > 230 && p.g > 230 && p.b > 230) ++bright;
      }
    return bright;
  };
  // Shot runs before the lambda's body, so the label's position is read after the frame that the
  // image shows.
  const int before = brightPixels(Shot());
  ASSERT_GE(before, 0) << "the label has a place on the screen";
  {
    vq::Device::Scope scope(bed.host());
    Health::Instance()->TakeHealth(1000);
  }
  Frames(60);
  const vq::Image downed = Shot();
  if (const char* dump = std::getenv("VELQUOR_TEST_SHOTS"))
    vq::Screenshot::SavePng(downed, std::string(dump) + "/downed.png");
  EXPECT_GT(label->ScreenPivot()->y, static_cast<float>(downed.height) / 2.0f) << "above the vehicle";
  EXPECT_GT(brightPixels(downed), before + 20);
}

TEST_F(WindowedGame, FocusLossIsReportedAsGoingToTheBackground) {
  Frames(2);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
  Frames(1);
  EXPECT_TRUE(bed.host().applicationPaused());
  // SDL_PushEvent copied the first event into its queue, so e can be reused with its type and
  // window id unchanged.
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  Frames(1);
  EXPECT_FALSE(bed.host().applicationPaused());
}

TEST_F(WindowedGame, ShadowsOnAndOffChangeThePicture) {
  Frames(60);
  runner->renderer().SetShadowQuality(vq::ShadowQuality::Hard);
  const vq::Image on = Shot();
  runner->renderer().SetShadowQuality(vq::ShadowQuality::Disabled);
  const vq::Image off = Shot();
  ASSERT_EQ(on.rgba.size(), off.rgba.size());
  int darker = 0;
  // Visits every pixel; one that sums to 300 with shadows counts only if it sums to 341 or more
  // without them.
  for (std::size_t i = 0; i + 3 < on.rgba.size(); i += 4)
    if (on.rgba[i] + on.rgba[i + 1] + on.rgba[i + 2] + 40 < off.rgba[i] + off.rgba[i + 1] + off.rgba[i + 2]) ++darker;
  // The buildings' and stones' shadows: a good share of the screen is darker with them.
  EXPECT_GT(darker, on.width * on.height / 50);
}

}  // namespace
}  // namespace velquor
