#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "scenes/BotFill.hpp"
#include "scenes/SameScreen.hpp"
#include "core/ConnectionChecker.hpp"
#include "core/LoadManager.hpp"
#include "lobby/Menu.hpp"
#include "lobby/MenuNavigation.hpp"
#include "core/Pause.hpp"
#include "progression/CloudSave.hpp"
#include "platform/device/ApplicationQuit.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/input/Input.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Toggle.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

// The menu scene as a player meets it, on a device that has a graphics device.
struct MenuScene : ::testing::Test {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  vq::Device::Scope scope{device};

  void SetUp() override {
    vq::SystemLanguage::Of(device).SetOverride("English");
    vq::GraphicsDevice::Of(device).SetIdentifier(12345);
  }
  void Open() {
    device.scenes().Load(MenuSceneLayout::kMenuSceneName);
    bed.StepFrames(1);
  }
  // Past the fly-in and the interface's fade.
  void OpenAndSettle() {
    Open();
    bed.StepFrames(120);
  }
  Menu& menu() { return *Menu::Instance(); }
  vq::PreferencesStore& store() { return device.Get<vq::PreferencesStore>(); }
  static bool Shown(const vq::Ref<vq::GameObject>& o) { return o && o->activeInHierarchy(); }
  bool InterfaceUp() { return menu().mainAnimator->GetBool(Menu::kShowMultiplayerInterface); }
  double Seconds() { return device.clock().time(); }

  // A finger (or the mouse) taps the middle of the button named `name` under `screen`.
  void Tap(vq::GameObject& screen, const std::string& name, vq::PointerId pointer = 3) {
    vq::Button* target = nullptr;
    for (vq::Button* b : screen.GetComponentsInChildren<vq::Button>())
      if (b->gameObject().name() == name) target = b;
    ASSERT_NE(target, nullptr) << name;
    const auto corners = target->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
    ASSERT_TRUE(corners);
    const glm::vec2 middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
    vq::PointerRouter& router = vq::PointerRouter::Of(device);
    router.PointerDown(pointer, middle);
    router.PointerUp(pointer, middle);
    bed.StepFrames(1);
  }
  void Key(vq::Key key) {
    vq::Input::Of(device).SetKey(key, true);
    bed.StepFrames(1);
    vq::Input::Of(device).SetKey(key, false);
    bed.StepFrames(1);
  }
};

TEST_F(MenuScene, BackUndoesEachDepthAndDoesNothingOnTheMainScreen) {
  OpenAndSettle();
  Menu& m = menu();
  struct Step {
    void (Menu::*action)();
    int index;
    bool interface, modeSelect, options, create, join;
  };
  const Step steps[] = {
      {&Menu::Back, 0, false, true, false, false, false},        // main screen: nothing
      {&Menu::Play, 1, true, true, false, false, false},         // mode select
      {&Menu::Multiplayer, 2, true, false, true, false, false},  // multiplayer options
      {&Menu::Create, 3, true, false, false, true, false},       // create
      {&Menu::Back, 2, true, false, true, false, false},
      {&Menu::Join, 3, true, false, false, false, true},  // join
      {&Menu::Back, 2, true, false, true, false, false},
      {&Menu::Back, 1, true, true, false, false, false},
      {&Menu::Back, 0, false, true, false, false, false},  // the interface hides
      {&Menu::Back, 0, false, true, false, false, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << n++);
    (m.*s.action)();
    bed.StepFrames(30);
    EXPECT_EQ(m.index(), s.index);
    EXPECT_EQ(InterfaceUp(), s.interface);
    EXPECT_EQ(Shown(m.modeSelect), s.modeSelect && Shown(m.multiplayerInterface));
    EXPECT_EQ(Shown(m.multiplayerOptions), s.options);
    EXPECT_EQ(Shown(m.create), s.create);
    EXPECT_EQ(Shown(m.join), s.join);
  }
  // Hidden by its animation, the interface object itself stays active and takes no input.
  EXPECT_TRUE(m.multiplayerInterface->activeSelf());
  auto* group = m.multiplayerInterface->GetComponent<vq::CanvasGroup>();
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(MenuScene, TheLogoStaysWhollyInViewAtEveryWindowShapeAndWhereItWasOnAWideOne) {
  struct Window {
    glm::vec2 size;
    bool wide;  // the shape the set is laid out for: the logo keeps its place
  };
  std::optional<glm::vec3> home;  // at the reference window, first
  for (const Window w : {Window{{1280, 720}, true}, Window{{800, 600}, false}, Window{{1280, 1024}, false},
                         Window{{1024, 768}, false}, Window{{1920, 1080}, true}, Window{{2560, 1080}, true}}) {
    SCOPED_TRACE(testing::Message() << w.size.x << "x" << w.size.y);
    vq::Camera::ViewportSize(device) = w.size;
    OpenAndSettle();
    const vq::Transform& logo = menu().logo->transform();
    const vq::Camera& camera = *menu().camera1;
    for (const float side : {-1.0f, 1.0f}) {
      const glm::vec3 edge = logo.position() + logo.right() * side * menu().logoHalfWidth;
      const glm::vec3 onScreen = camera.WorldToScreenPoint(edge);
      EXPECT_GE(onScreen.x, 0.02f * w.size.x) << "the logo's edge is cut off or touches the window's edge";
      EXPECT_LE(onScreen.x, w.size.x);
    }
    if (!home) home = logo.position();
    if (w.wide) {
      EXPECT_EQ(logo.position(), *home);
    } else {
      EXPECT_GT(logo.position().x, home->x) << "a narrow window should slide the logo in";
    }
  }
}

TEST_F(MenuScene, TouchAndKeysWorkThePlayInterface) {
  OpenAndSettle();
  Menu& m = menu();
  Tap(*m.main, "Play");
  bed.StepFrames(30);
  EXPECT_EQ(m.index(), 1);
  Tap(*m.modeSelect, "Multiplayer", vq::PointerId{-1});  // the mouse
  EXPECT_EQ(m.index(), 2);
  Tap(*m.multiplayerOptions, "Create");
  EXPECT_EQ(m.index(), 3);
  // A panel over the main screen shields it: its buttons cannot be reached.
  MenuNavigation* navigation = device.FindComponent<MenuNavigation>();
  ASSERT_NE(navigation, nullptr);
  for (vq::Selectable* c : navigation->Controls())
    EXPECT_TRUE(c->transform().IsChildOf(m.create->transform())) << c->gameObject().name();
  // Escape goes back, one screen at a time.
  Key(vq::Key::Escape);
  EXPECT_EQ(m.index(), 2);
  Key(vq::Key::Escape);
  Key(vq::Key::Escape);
  bed.StepFrames(30);
  EXPECT_EQ(m.index(), 0);
  // Back on the main screen from the keys, its first control is ready: the name. Tab
  // walks on in reading order to Play; Enter presses.
  EXPECT_EQ(navigation->selected(), static_cast<vq::Selectable*>(m.playerName.get()));
  Key(vq::Key::Tab);
  ASSERT_NE(navigation->selected(), nullptr);
  EXPECT_EQ(navigation->selected()->gameObject().name(), "Play");
  Key(vq::Key::Enter);
  EXPECT_EQ(m.index(), 1);
  bed.StepFrames(30);
  // The play interface covers Play: its first control takes the selection, and the
  // first Down goes on to the second.
  ASSERT_NE(navigation->selected(), nullptr);
  EXPECT_EQ(navigation->selected()->gameObject().name(), "Singleplayer");
  Key(vq::Key::DownArrow);
  ASSERT_NE(navigation->selected(), nullptr);
  EXPECT_EQ(navigation->selected()->gameObject().name(), "Multiplayer");
}

TEST_F(MenuScene, APanelOpenedFromTheKeysHasItsFirstControlReadyAndEscapeClosesItsDialogsFirst) {
  OpenAndSettle();
  Menu& m = menu();
  ConnectionChecker::Instance()->HasInternet = true;
  MenuNavigation* navigation = device.FindComponent<MenuNavigation>();
  ASSERT_NE(navigation, nullptr);
  for (const char* button : {"Settings", "CloudSave"}) {
    SCOPED_TRACE(button);
    vq::Selectable* opener = nullptr;
    for (vq::Button* b : m.main->GetComponentsInChildren<vq::Button>())
      if (b->gameObject().name() == button) opener = b;
    ASSERT_NE(opener, nullptr);
    navigation->Select(opener);
    Key(vq::Key::Enter);
    bed.StepFrames(2);
    // The panel's first control, and the first Tab goes on to its second.
    const std::vector<vq::Selectable*> controls = navigation->Controls();
    ASSERT_GE(controls.size(), 2u);
    EXPECT_EQ(navigation->selected(), controls[0]);
    Key(vq::Key::Tab);
    EXPECT_EQ(navigation->selected(), controls[1]);
    Key(vq::Key::Escape);
    EXPECT_FALSE(Shown(m.settings) || Shown(m.cloudSave));
  }
  // The cloud panel's restore question closes before the panel.
  m.CloudSaveButton();
  CloudSave::Instance()->restoreWarning->SetActive(true);
  Key(vq::Key::Escape);
  EXPECT_FALSE(CloudSave::Instance()->restoreWarning->activeSelf());
  EXPECT_TRUE(Shown(m.cloudSave));
  Key(vq::Key::Escape);
  EXPECT_FALSE(Shown(m.cloudSave));
}

TEST_F(MenuScene, TheQuitButtonAsksTheProgramToEnd) {
  OpenAndSettle();
  vq::Button* quit = nullptr;
  for (vq::Button* b : menu().main->GetComponentsInChildren<vq::Button>())
    if (b->gameObject().name() == "Quit") quit = b;
  ASSERT_NE(quit, nullptr) << "a desktop menu has its quit button";
  EXPECT_FALSE(vq::ApplicationQuit::Of(device).requested());
  // The keys reach it: it is the last control of the main screen.
  MenuNavigation* navigation = device.FindComponent<MenuNavigation>();
  Key(vq::Key::Tab);
  Key(vq::Key::LeftArrow);  // back round to the last
  EXPECT_EQ(navigation->selected(), quit);
  Key(vq::Key::Enter);
  EXPECT_TRUE(vq::ApplicationQuit::Of(device).requested());
}

TEST_F(MenuScene, PanelsAndTheGarageWipeWaitTheirTurn) {
  OpenAndSettle();
  Menu& m = menu();
  // While the play interface is up the main screen's panels stay shut.
  m.Play();
  bed.StepFrames(30);
  m.Settings();
  m.CloudSaveButton();
  m.ShowUpdradeAndCustomizeMenu();
  EXPECT_FALSE(Shown(m.settings) || Shown(m.cloudSave) || m.transitionInProgress());
  m.Back();
  bed.StepFrames(30);

  m.ShowUpdradeAndCustomizeMenu();
  EXPECT_TRUE(m.transitionInProgress());
  bed.StepFrames(10);
  // The black panel grows from the left edge: its right edge is W·t in.
  const float w = m.canvas->RectSize().x;
  const float right = w + m.black->offsetMax().x;
  EXPECT_EQ(m.black->offsetMin().x, 0.0f);
  EXPECT_GT(right, 0.3f * w);
  EXPECT_LT(right, 0.7f * w);
  m.ShowMainMenu();  // ignored while the wipe runs
  m.Play();
  m.Settings();
  bed.StepFrames(40);
  EXPECT_FALSE(m.transitionInProgress());
  EXPECT_EQ(m.index(), 0);
  EXPECT_FALSE(Shown(m.settings));
  EXPECT_FALSE(m.camera1->enabled());
  EXPECT_TRUE(m.camera2->enabled());
  EXPECT_FALSE(Shown(m.main));
  EXPECT_TRUE(Shown(m.upgradeAndCustomize));
  EXPECT_NEAR(m.black->offsetMin().x, w, 1e-3f);  // left with no width
  EXPECT_NEAR(m.black->offsetMax().x, 0.0f, 1e-3f);

  m.ShowMainMenu();
  bed.StepFrames(50);
  EXPECT_TRUE(m.camera1->enabled());
  EXPECT_FALSE(m.camera2->enabled());
  EXPECT_TRUE(Shown(m.main));
  EXPECT_FALSE(Shown(m.upgradeAndCustomize));
  EXPECT_TRUE(m.black->gameObject().activeSelf());
  EXPECT_NEAR(m.black->RectSize().x, 0.0f, 1e-3f);

  // Until their contents come, the settings and cloud buttons open their panels; the
  // cloud button opens the no-internet popup while the probe finds no internet.
  m.Settings();
  EXPECT_TRUE(Shown(m.settings));
  Key(vq::Key::Escape);
  EXPECT_FALSE(Shown(m.settings));
  for (const bool internet : {false, true}) {
    ConnectionChecker::Instance()->HasInternet = internet;
    m.CloudSaveButton();
    EXPECT_EQ(Shown(m.cloudSave), internet);
    EXPECT_EQ(Shown(m.noInternetWarning), !internet);
    m.cloudSave->SetActive(false);
    m.noInternetWarning->SetActive(false);
  }
}

TEST_F(MenuScene, TheStoredPlayerCountIsKeptWithinTwoToFourShownAndStoredBack) {
  struct Case {
    int stored;  // 0: absent
    int shown;
  };
  for (const Case& c : {Case{0, 2}, Case{7, 4}, Case{3, 3}, Case{1, 2}, Case{-5, 2}}) {
    SCOPED_TRACE(c.stored);
    if (c.stored != 0) store().SetInt("playerAmount", c.stored);
    Open();
    EXPECT_EQ(Menu::PlayersAmount(), c.shown);
    EXPECT_EQ(menu().playerAmountText->text, fmt::format("{} players", c.shown));
    EXPECT_EQ(store().GetInt("playerAmount", -1), c.shown);
    menu().PlayerAmount(+1);
    menu().PlayerAmount(+1);
    EXPECT_EQ(Menu::PlayersAmount(), 4);
    menu().PlayerAmount(-5);
    EXPECT_EQ(store().GetInt("playerAmount", -1), 2);
  }
}

TEST_F(MenuScene, ADeviceWithoutAGraphicsDeviceHostsForFourWhateverTheLabelSays) {
  vq::GraphicsDevice::Of(device).SetIdentifier(0);
  store().SetInt("playerAmount", 3);
  Open();
  EXPECT_EQ(Menu::PlayersAmount(), 4);
  EXPECT_EQ(menu().playerAmountText->text, "3 players");
  EXPECT_EQ(store().GetInt("playerAmount", -1), 3);
}

TEST_F(MenuScene, TheNameIsKeptAndNeverEmpty) {
  store().SetString("PlayerName", "Ana");
  Open();
  vq::InputField& field = *menu().playerName;
  EXPECT_EQ(field.text(), "Ana");
  field.SetText("");
  menu().OnNameChange();
  EXPECT_EQ(field.text(), "Player");
  EXPECT_EQ(store().GetString("PlayerName", ""), "Player");
  field.SetText("Zoë");
  field.onEndEdit.Invoke(field.text());  // the end of an edit
  EXPECT_EQ(store().GetString("PlayerName", ""), "Zoë");
}

TEST_F(MenuScene, SinglePlayerFadesOutStartsAHostOfOneAndTheCoverLiftsInTheGame) {
  OpenAndSettle();
  vq::CanvasGroup* cover = LoadManager::Instance()->canvasGroup.get();
  menu().StartSingleplayer();
  EXPECT_EQ(Menu::PlayersAmount(), 1);
  EXPECT_EQ(store().GetInt("playerAmount", -1), 2);  // single player is not stored
  bed.StepFrames(20);
  EXPECT_FALSE(bed.Net(device).serverActive());  // half a second after the start
  EXPECT_GT(cover->alpha, 0.0f);
  ASSERT_TRUE(bed.StepUntil([&] { return device.scenes().activeSceneName() == "Game"; }, 60));
  EXPECT_TRUE(bed.Net(device).isHost());
  EXPECT_EQ(Menu::PlayersAmount(), 1);
  // The cover goes on fading in over the game scene and stays up until the vehicle is in.
  ASSERT_TRUE(bed.StepUntil([&] { return cover->alpha == 1.0f; }, 60));
  ASSERT_TRUE(bed.StepUntil([&] { return cover->alpha == 0.0f; }, 200));
  EXPECT_TRUE(Player::Instance());
  bed.StepFrames(2);
  ASSERT_TRUE(Pause::Instance());
  EXPECT_TRUE(Pause::Instance()->canPause);
  Pause::Instance()->PauseGame();
  EXPECT_EQ(device.clock().timeScale(), 0.0f);
}

TEST_F(MenuScene, CreateHostsForTheChosenCount) {
  OpenAndSettle();
  menu().PlayerAmount(+1);
  menu().CreateGame();
  ASSERT_TRUE(bed.StepUntil([&] { return device.scenes().activeSceneName() == "Game"; }, 60));
  EXPECT_TRUE(bed.Net(device).isHost());
  EXPECT_EQ(Menu::PlayersAmount(), 3);
}

TEST_F(MenuScene, TheCreateScreensFillWithBotsSwitchFlipsOnATapAndStaysForTheRun) {
  OpenAndSettle();
  Menu& m = menu();
  Tap(*m.main, "Play");
  bed.StepFrames(30);
  Tap(*m.modeSelect, "Multiplayer");
  Tap(*m.multiplayerOptions, "Create");
  vq::Toggle* fill = nullptr;
  for (vq::Toggle* t : m.create->GetComponentsInChildren<vq::Toggle>())
    if (t->gameObject().name() == "FillWithBots") fill = t;
  ASSERT_NE(fill, nullptr);
  EXPECT_FALSE(FillWithBots()) << "off until the player asks";
  vq::Text* label = fill->gameObject().GetComponentInChildren<vq::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Fill with bots");
  const auto corners = fill->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
  ASSERT_TRUE(corners);
  const glm::vec2 middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
  for (const bool expected : {true, false, true}) {
    vq::PointerRouter::Of(device).PointerDown(3, middle);
    vq::PointerRouter::Of(device).PointerUp(3, middle);
    bed.StepFrames(1);
    EXPECT_EQ(FillWithBots(), expected);
    EXPECT_EQ(fill->isOn(), expected);
  }
  // A fresh menu (after a match) shows the choice as it was left.
  device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  bed.StepFrames(2);
  bool shownOn = false;
  for (vq::Toggle* t : menu().create->GetComponentsInChildren<vq::Toggle>(true))
    if (t->gameObject().name() == "FillWithBots") shownOn = t->isOn();
  EXPECT_TRUE(shownOn);
}

// The create screen's two switches sit side by side and are separate choices: "Same
// screen" plays every player of the match on this window.
TEST_F(MenuScene, TheCreateScreensSameScreenSwitchIsItsOwnChoiceBesideFillWithBots) {
  OpenAndSettle();
  Menu& m = menu();
  Tap(*m.main, "Play");
  bed.StepFrames(30);
  Tap(*m.modeSelect, "Multiplayer");
  Tap(*m.multiplayerOptions, "Create");
  std::map<std::string, vq::Toggle*> switches;
  for (vq::Toggle* t : m.create->GetComponentsInChildren<vq::Toggle>()) switches[t->gameObject().name()] = t;
  ASSERT_TRUE(switches["SameScreen"] && switches["FillWithBots"]);
  EXPECT_EQ(switches["SameScreen"]->gameObject().GetComponentInChildren<vq::Text>()->text, "Same screen");
  EXPECT_FALSE(PlayOnSameScreen()) << "off until the player asks";
  auto middleOf = [](vq::Toggle& t) {
    const auto corners = t.gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
    return ((*corners)[0] + (*corners)[2]) * 0.5f;
  };
  const glm::vec2 same = middleOf(*switches["SameScreen"]);
  EXPECT_GT(same.x, middleOf(*switches["FillWithBots"]).x) << "beside it, not on top of it";
  vq::PointerRouter::Of(device).PointerDown(3, same);
  vq::PointerRouter::Of(device).PointerUp(3, same);
  bed.StepFrames(1);
  EXPECT_TRUE(PlayOnSameScreen());
  EXPECT_FALSE(FillWithBots());
}

TEST_F(MenuScene, AHostThatNeverReachesTheGameReturnsToAFreshMenuEightSecondsAfterTheFade) {
  bed.Net(device).settings.onlineScene = "NoSuchScene";  // the host starts but stays in the menu
  OpenAndSettle();
  Menu* first = &menu();
  // Objects are told apart by id: the fresh menu may well be allocated where the old
  // one was.
  const std::uint64_t firstObject = first->gameObject().id();
  first->Play();
  bed.StepFrames(30);
  const double start = Seconds();
  const float fade = first->canvasSmoothTime;
  first->StartSingleplayer();
  // The menu has faded and the session has started (0.5 s after the cover began).
  ASSERT_TRUE(bed.StepUntil([&] { return Seconds() - start > std::max(fade, Menu::kSessionStartDelay); }));
  EXPECT_EQ(first->mainCanvas->alpha, 0.0f);
  EXPECT_TRUE(bed.Net(device).isHost());
  // The menu's fade-out, then the guard's eight seconds.
  ASSERT_TRUE(
      bed.StepUntil([&] { return Menu::Instance() && Menu::Instance()->gameObject().id() != firstObject; }, 1200));
  EXPECT_NEAR(Seconds() - start, fade + Menu::kStartGuardSeconds, 0.1);
  bed.StepFrames(1);  // the fresh menu's first frame
  EXPECT_FALSE(bed.Net(device).serverActive() || bed.Net(device).clientActive());
  // A fresh menu: main screen, the stored count, the cover lifting.
  EXPECT_EQ(menu().index(), 0);
  EXPECT_EQ(Menu::PlayersAmount(), 2);
  EXPECT_TRUE(LoadManager::Instance()->isLoaded);
  vq::CanvasGroup* cover = LoadManager::Instance()->canvasGroup.get();
  ASSERT_TRUE(bed.StepUntil([&] { return !cover->blocksRaycasts; }, 120));
  EXPECT_EQ(cover->alpha, 0.0f);
  EXPECT_EQ(device.FindComponents<Menu>().size(), 1u);
}

TEST(MenuJoin, ASavedAddressJoinsTheGameThere) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartHost());
  vq::Device& device = bed.client(0);
  vq::Device::Scope scope(device);
  vq::GraphicsDevice::Of(device).SetIdentifier(1);
  device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  bed.StepFrames(120);
  Menu::Instance()->JoinSavedServer("host");  // the game port: none given
  bed.StepFrames(20);
  EXPECT_FALSE(bed.Net(device).clientActive());  // half a second after the start
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 2; }, 120));
  EXPECT_TRUE(bed.Net(device).clientReady());
  EXPECT_EQ(device.scenes().activeSceneName(), "Game");
}

}  // namespace
}  // namespace velquor
