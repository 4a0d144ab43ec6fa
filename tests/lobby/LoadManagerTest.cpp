/*
 * Checks how the loading cover fades, when pausing is allowed, and how the two work together. The
 * cover rises from its current opacity, waits while opaque until the next scene is ready, and then
 * lifts; the end of that lift is what lets Pause work. The first tests build a loader by hand and
 * step it in coarse frames, so opacities can be worked out by counting. The later ones run a
 * testbed with real scenes and wait for conditions, since the number of frames there is not fixed.
 */
#include <gtest/gtest.h>

#include "core/LoadManager.hpp"
#include "lobby/Menu.hpp"
#include "core/Pause.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

// With the fixture's fade of one second, each frame moves the opacity by 0.1.
constexpr float kFrame = 0.1f;

// A loader built by hand: a cover with a logo, fading in one second.
struct Loader : ::testing::Test {
  vq::Device device;
  // Declared after device because it is built from it, and kept for the whole test so that
  // Instance() finds this device's objects.
  vq::Device::Scope scope{device};
  LoadManager* loader = nullptr;
  vq::CanvasGroup* cover = nullptr;
  vq::GameObject* logo = nullptr;

  // The cover, logo and fade time are assigned before the first Step, so the loader has them when
  // its frames begin. The "Next" scene only makes a marker object, by which a test can tell that
  // it was loaded.
  void SetUp() override {
    device.log().SetEchoInfo(false);
    device.scenes().Register("Next", [](vq::Device& d) { d.CreateObject("NextScene"); });
    vq::GameObject& root = device.CreateObject("LoadManager");
    cover = &root.AddComponent<vq::CanvasGroup>();
    cover->alpha = 0.0f;
    logo = &device.CreateObject("Logo", &root);
    loader = &root.AddComponent<LoadManager>();
    loader->canvasGroup = *cover;
    loader->logo = *logo;
    loader->fadeTime = 1.0f;
    device.Step(kFrame);
  }
  // Frames until the cover is opaque (at most `limit`).
  int FramesToOpaque(int limit = 30) {
    // Counts steps until the cover is all but opaque; 0.999 allows for the rounding of repeated
    // 0.1 steps. A cover that is already up gives 0, and one that stops short gives `limit`
    // instead of looping on.
    int frames = 0;
    while (cover->alpha < 0.999f && frames < limit) device.Step(kFrame), ++frames;
    return frames;
  }
};

TEST_F(Loader, AFadeInGoesOnFromTheCoversOpacity) {
  struct Case {
    float startAlpha;
    int framesToOpaque;  // after the step the start itself makes
  };
  // StartFadeIn itself adds the first 0.1. From 0.0 that leaves 0.9, or nine frames; from 0.5 it
  // leaves 0.4, or four; from 0.9 the cover is up at once.
  for (const Case& c : {Case{0.0f, 9}, Case{0.5f, 4}, Case{0.9f, 0}}) {
    SCOPED_TRACE(c.startAlpha);
    cover->alpha = c.startAlpha;
    loader->StartFadeIn(SceneType::Online, /*logoAnimation=*/true);
    // The first step is made at once, from the current opacity.
    EXPECT_NEAR(cover->alpha, c.startAlpha + kFrame, 1e-4f);
    EXPECT_TRUE(cover->blocksRaycasts);
    EXPECT_FALSE(logo->activeSelf());  // the logo comes once the cover is up
    EXPECT_NEAR(FramesToOpaque(), c.framesToOpaque, 1);
    device.Step(kFrame);
    EXPECT_TRUE(logo->activeSelf());
    // Lift it again for the next case.
    loader->isLoaded = true;
    // Twenty frames are two seconds, twice the fade, so the cover is down before the next case
    // sets its own opacity.
    for (int i = 0; i < 20; ++i) device.Step(kFrame);
    EXPECT_EQ(cover->alpha, 0.0f);
    EXPECT_FALSE(cover->blocksRaycasts);
  }
}

TEST_F(Loader, AnOpaqueCoverGoesStraightToWaiting) {
  cover->alpha = 1.0f;
  loader->StartFadeIn(SceneType::Offline, /*logoAnimation=*/true, "Next");
  EXPECT_TRUE(logo->activeSelf());  // no fade: the logo is up at once
  EXPECT_EQ(cover->alpha, 1.0f);
  // Four frames make 0.4 seconds, just short of the half second, so no scene may be active yet.
  // The loop after it allows four more for the change.
  for (int i = 0; i < 4; ++i) device.Step(kFrame);  // the logo's half second
  EXPECT_EQ(device.scenes().activeSceneName(), "");
  for (int i = 0; i < 4 && device.scenes().activeSceneName() != "Next"; ++i) device.Step(kFrame);
  EXPECT_EQ(device.scenes().activeSceneName(), "Next");
  EXPECT_TRUE(LoadManager::Instance());  // the loader lives on in the new scene
  EXPECT_NE(device.FindObject("NextScene"), nullptr);
  // The test does not set isLoaded itself, and still the cover has to be gone in 1.4 seconds, of
  // which the fade takes one.
  for (int i = 0; i < 14; ++i) device.Step(kFrame);
  EXPECT_EQ(cover->alpha, 0.0f);
}

// Were the old flag kept, the cover would lift as soon as it was up, showing the scene before the
// next one is ready.
TEST_F(Loader, AReadySignalFromTheSceneBeforeCannotEndANewFade) {
  loader->isLoaded = true;
  loader->StartFadeIn(SceneType::Online);
  EXPECT_FALSE(loader->isLoaded);
  // Four seconds against a fade of one: ample time for the cover to lift if the stale signal still
  // counted.
  for (int i = 0; i < 40; ++i) device.Step(kFrame);
  EXPECT_EQ(cover->alpha, 1.0f);  // still waiting for the next scene
  EXPECT_TRUE(cover->blocksRaycasts);
}

TEST_F(Loader, TheEndOfAFadeOutAllowsPausing) {
  vq::GameObject& game = device.CreateObject("Pause");
  Pause& pause = game.AddComponent<Pause>();
  device.Step(kFrame);
  loader->StartFadeIn(SceneType::Online);
  // Ten frames bring the cover up, and the two extra ones make sure it is waiting when isLoaded is
  // set.
  for (int i = 0; i < 12; ++i) device.Step(kFrame);
  loader->isLoaded = true;
  // Five frames take the cover only about halfway down. The ten that follow bring the total to
  // fifteen, past the ten a full fade needs.
  for (int i = 0; i < 5; ++i) device.Step(kFrame);
  EXPECT_FALSE(pause.canPause);  // not before the cover is clear
  for (int i = 0; i < 10; ++i) device.Step(kFrame);
  EXPECT_TRUE(pause.canPause);
}

TEST(Pause, OnlySinglePlayerStopsTimeAndGoingAwayOrComingBackOpensTheMenu) {
  struct Case {
    int players;
    bool canPause;
    float timeScale;  // once paused
    bool menuShown;
  };
  // One player stops the clock, three get the menu while time runs on, and without canPause
  // neither the menu nor the clock reacts.
  for (const Case& c : {Case{1, true, 0.0f, true}, Case{3, true, 1.0f, true}, Case{1, false, 1.0f, false}}) {
    SCOPED_TRACE(::testing::Message() << c.players << " players, canPause " << c.canPause);
    vq::Device device;
    vq::Device::Scope scope(device);
    // PlayersAmount() returns a reference, and the count is set before the pause reads it.
    Menu::PlayersAmount() = c.players;
    vq::GameObject& menu = device.CreateObject("PauseMenu");
    menu.SetActive(false);
    Pause& pause = device.CreateObject("Pause").AddComponent<Pause>();
    pause.pauseMenu = menu;
    pause.canPause = c.canPause;
    device.Step(kFrame);
    device.SetApplicationPaused(true);
    EXPECT_EQ(menu.activeSelf(), c.menuShown);
    EXPECT_EQ(device.clock().timeScale(), c.timeScale);
    // Also called in the case where nothing was paused, where it has to leave the menu hidden and
    // time at normal speed.
    pause.ResumeGame();
    EXPECT_FALSE(menu.activeSelf());
    EXPECT_EQ(device.clock().timeScale(), 1.0f);
    device.SetApplicationPaused(false);  // coming back pauses too
    EXPECT_EQ(menu.activeSelf(), c.menuShown);
    EXPECT_EQ(device.clock().timeScale(), c.timeScale);
  }
}

TEST(GamePause, TheButtonOrEscapeOpensThePauseMenuAndEscapeClosesIt) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  ASSERT_TRUE(bed.StartAll());
  vq::Device& device = bed.host();
  vq::Device::Scope scope(device);
  Pause& pause = *Pause::Instance();
  // A press held for one frame and then a frame with the key up. Without the second frame, the
  // next call would look like the same key still held down.
  auto escape = [&] {
    vq::Input::Of(device).SetKey(vq::Key::Escape, true);
    bed.StepFrames(1);
    vq::Input::Of(device).SetKey(vq::Key::Escape, false);
    bed.StepFrames(1);
  };
  escape();
  EXPECT_FALSE(pause.pauseMenu->activeSelf());  // not before the cover has lifted
  // Set by hand in place of the cover's lift, so the test need not wait for it.
  pause.canPause = true;
  escape();
  EXPECT_TRUE(pause.pauseMenu->activeSelf());
  EXPECT_EQ(device.clock().timeScale(), 0.0f);
  escape();
  EXPECT_FALSE(pause.pauseMenu->activeSelf());
  EXPECT_EQ(device.clock().timeScale(), 1.0f);
  // The button at the top, by touch.
  vq::Button* button = nullptr;
  for (vq::Button* b : pause.gameObject().GetComponentsInChildren<vq::Button>())
    if (b->gameObject().name() == "PauseButton") button = b;
  ASSERT_NE(button, nullptr);
  const auto corners = button->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
  // Corners 0 and 2 lie opposite each other, so their average is the centre: (10, 20) and (50, 40)
  // would give (30, 30).
  const glm::vec2 middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
  // Down and up at one point make a click. The menu is checked right after, with no frame stepped
  // in between.
  vq::PointerRouter::Of(device).PointerDown(0, middle);
  vq::PointerRouter::Of(device).PointerUp(0, middle);
  EXPECT_TRUE(pause.pauseMenu->activeSelf());
}

// With no fade running there is no fade end to allow pausing, so the match has to do it by itself,
// whether or not a loader exists.
TEST(GamePause, AMatchWithNoCoverUpAllowsPausingOnceItIsReady) {
  // Started by flags there is no loader; after a headless round the loader the menu
  // made is there, but no cover is fading.
  for (const bool withLoader : {false, true}) {
    SCOPED_TRACE(withLoader ? "a loader with its cover down" : "no loader");
    vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
    vq::Device& device = bed.host();
    vq::Device::Scope scope(device);
    if (withLoader) {
      vq::GameObject& o = device.CreateObject("Loader");
      auto& cover = o.AddComponent<vq::CanvasGroup>();
      cover.alpha = 0.0f;
      cover.blocksRaycasts = false;
      o.AddComponent<LoadManager>().canvasGroup = cover;
    }
    ASSERT_TRUE(bed.StartAll());
    // Pause may not exist in the first frames, so its instance is tested before canPause is read.
    ASSERT_TRUE(bed.StepUntil([&] { return Pause::Instance() && Pause::Instance()->canPause; }, 120));
    vq::Input::Of(device).SetKey(vq::Key::Escape, true);
    bed.StepFrames(1);
    EXPECT_TRUE(Pause::Instance()->IsPaused());
  }
}

// The real scenes, as the program starts them.
struct Scenes : ::testing::Test {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  vq::Device::Scope scope{device};
  void SetUp() override { vq::GraphicsDevice::Of(device).SetIdentifier(7); }
  // Looked up again at each call, because the loader appears only once a scene has made it; until
  // then this is null.
  vq::CanvasGroup* Cover() { return LoadManager::Instance() ? LoadManager::Instance()->canvasGroup.get() : nullptr; }
};

TEST_F(Scenes, TheMenuOpenedDirectlyMakesALoaderWithoutTheLogoFade) {
  device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  bed.StepFrames(1);
  ASSERT_TRUE(LoadManager::Instance());
  ASSERT_NE(Cover(), nullptr);
  EXPECT_TRUE(LoadManager::Instance()->isLoaded);
  // Checks each of the 120 frames and not just the last, so a fade that came and went in between
  // would be caught.
  for (int i = 0; i < 120; ++i) {
    bed.StepFrames(1);
    ASSERT_EQ(Cover()->alpha, 0.0f) << "frame " << i;
    ASSERT_FALSE(Cover()->blocksRaycasts);
  }
  EXPECT_EQ(device.scenes().activeSceneName(), "Menu");
}

TEST_F(Scenes, TheLogoFadesIntoTheMenuWithOneLoaderForTheRun) {
  device.scenes().Load(MenuSceneLayout::kLogoSceneName);
  bed.StepFrames(2);
  ASSERT_NE(Cover(), nullptr);
  EXPECT_GT(Cover()->alpha, 0.0f);  // fading in over the logo
  EXPECT_TRUE(Cover()->blocksRaycasts);
  ASSERT_TRUE(bed.StepUntil([&] { return device.scenes().activeSceneName() == "Menu"; }, 300));
  // The menu becomes active under a fully opaque cover, so the change of scene is not seen.
  EXPECT_EQ(Cover()->alpha, 1.0f);
  // Clear, and letting pointers through from the frame after.
  ASSERT_TRUE(bed.StepUntil([&] { return Cover()->alpha == 0.0f; }, 120));
  bed.StepFrames(1);
  EXPECT_FALSE(Cover()->blocksRaycasts);
  // The menu makes a loader when it is opened directly; coming from the logo, it has to use the
  // one that came along and not add a second.
  EXPECT_EQ(device.FindComponents<LoadManager>().size(), 1u);
  EXPECT_TRUE(Menu::Instance());
}

}  // namespace
}  // namespace velquor
