// The join screen's server list: saved servers kept in their stored record and shown
// last-added first, the windows' buttons, games found on the network, and a bad
// stored record that lists nothing and stays as it was.
#include <gtest/gtest.h>

#include "lobby/DisconnectException.hpp"
#include "lobby/Menu.hpp"
#include "lobby/MenuNavigation.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "lobby/SavedServers.hpp"
#include "lobby/ServersList.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/Preferences.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

// Runs the menu on a single device. Members are destroyed in reverse order, so the scope ends
// before the bed that owns its device goes away; keep the declarations in this order.
struct ServerList : ::testing::Test {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  vq::Device::Scope scope{device};

  // Both settings must be in place before the menu loads. The identifier has to be nonzero,
  // because the menu treats 0 as a device without graphics and then fixes the player count at
  // four.
  void SetUp() override {
    vq::SystemLanguage::Of(device).SetOverride("English");
    vq::GraphicsDevice::Of(device).SetIdentifier(1);
  }
  // Each call loads the menu scene again and builds a new list, so a reference from an earlier
  // call must not be used afterwards.
  ServersList& Open() {
    device.scenes().Load(MenuSceneLayout::kMenuSceneName);
    bed.StepFrames(2);
    return *ServersList::Instance();
  }
  // The menu's join screen, where the list's entries are seen and tapped.
  ServersList& OpenJoinScreen() {
    // Goes down one depth at a time, to index 1, 2 and then 3. It does not wait for the
    // interface's fade, so a test that taps must step the frames itself.
    ServersList& list = Open();
    Menu* menu = Menu::Instance().get();
    menu->Play();
    menu->Multiplayer();
    menu->Join();
    return list;
  }
  Preferences& prefs() { return Preferences::Of(device); }
  // The saved servers' names as listed, top to bottom.
  static std::vector<std::string> Listed(ServersList& list) {
    std::vector<std::string> names;
    // Child order is the order on screen. Headers and the spacing row carry no
    // ServerConnectButton, and games found on the network are skipped, which leaves only saved
    // servers.
    for (vq::Transform* row : list.content->transform().children())
      if (auto* entry = row->gameObject().GetComponent<ServerConnectButton>(); entry && !entry->isLocalGame())
        names.push_back(entry->serverName->text);
    return names;
  }
  // Takes the same path as a player: open the window, fill both fields, confirm. Closing the popup
  // leaves later taps and back steps to meet only the windows a test opens itself.
  void Add(ServersList& list, const std::string& name, const std::string& ip) {
    list.AddServerWindow();
    list.serverName->SetText(name);
    list.ip->SetText(ip);
    list.AddServer();
    list.addServerCompleted->SetActive(false);  // the player closes the popup
  }
};

TEST_F(ServerList, WithNoStoredKeyThereIsNoSavedSectionAndTheFirstAddStoresOnePair) {
  ServersList& list = Open();
  // Checked after the menu has opened: merely showing an empty list must not write a record.
  EXPECT_FALSE(prefs().HasKey(prefs::kSavedServers));
  EXPECT_FALSE(list.serverSection->activeSelf());
  EXPECT_FALSE(list.spacing->activeSelf());
  EXPECT_TRUE(list.serverConnectButtons.empty());
  Add(list, "Home", "127.0.1.4");
  EXPECT_TRUE(list.serverSection->activeSelf());
  EXPECT_TRUE(list.spacing->activeSelf());
  // The record is two parallel arrays, where the name at one position belongs to the address at
  // the same position.
  EXPECT_EQ(prefs().GetString(prefs::kSavedServers), R"({"serversName":["Home"],"ips":["127.0.1.4"]})");
}

TEST_F(ServerList, SavedServersAreListedLastAddedFirstAndDeletingOneKeepsThePairs) {
  ServersList& list = Open();
  Add(list, "A", "127.0.0.11");
  Add(list, "B", "127.0.0.12");
  Add(list, "C", "127.0.0.13");
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"C", "B", "A"}));
  // B, the middle one, through its edit window.
  ServerConnectButton* b = nullptr;
  for (auto& entry : list.serverConnectButtons)
    if (entry->serverName->text == "B") b = entry.get();
  ASSERT_NE(b, nullptr);
  // DeleteServer takes no argument, so it is this Edit call that decides which server is deleted.
  b->Edit();
  EXPECT_EQ(list.serverEditIp->text(), "127.0.0.12");
  list.DeleteServerWarning();
  list.DeleteServer();
  EXPECT_EQ(list.savedServers.serversName, (std::vector<std::string>{"A", "C"}));
  // Had only the name been removed, the addresses would still be .11, .12, .13 and C would be
  // paired with .12. Comparing both arrays catches such a shift.
  EXPECT_EQ(list.savedServers.ips, (std::vector<std::string>{"127.0.0.11", "127.0.0.13"}));
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"C", "A"}));
  for (auto& entry : list.serverConnectButtons)
    EXPECT_EQ(entry->ip, entry->serverName->text == "A" ? "127.0.0.11" : "127.0.0.13");
  // A fresh menu reads the same two back.
  ServersList& again = Open();
  EXPECT_EQ(Listed(again), (std::vector<std::string>{"C", "A"}));
}

TEST_F(ServerList, TheConfirmAndApplyButtonsStayDisabledWhileAFieldIsEmpty) {
  ServersList& list = Open();
  Add(list, "A", "127.0.0.11");
  struct Case {
    const char* name;
    const char* ip;
    bool enabled;
  };
  const Case cases[] = {{"", "", false}, {"Lan", "", false}, {"", "127.0.0.19", false}, {"Lan", "127.0.0.19", true}};
  // The edit window is opened from an existing entry, hence the server added first. With both
  // windows open, one loop can drive both pairs of fields.
  list.serverConnectButtons.front()->Edit();
  list.AddServerWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.ip);
    list.serverName->SetText(c.name);
    list.ip->SetText(c.ip);
    list.serverEditName->SetText(c.name);
    list.serverEditIp->SetText(c.ip);
    // The buttons are checked one frame after the text changes, not at once.
    bed.StepFrames(1);
    EXPECT_EQ(list.addServerButton->interactable, c.enabled);
    EXPECT_EQ(list.applyButton->interactable, c.enabled);
  }
}

TEST_F(ServerList, TheSameGameAnsweringTenTimesIsOneEntryWithTheLatestCounts) {
  ServersList& list = OpenJoinScreen();
  EXPECT_TRUE(list.searchingTextParent->activeSelf());
  // The address stays the same while name and version change after the first answer, so one entry
  // at the end means the name does not identify a game. The player counts run 0, 1, 2, 3 and
  // repeat; the tenth answer has i = 9 and leaves 1.
  for (int i = 0; i < 10; ++i)
    list.OnServerFound("velquor://127.0.0.17:7777", i == 0 ? "First" : "Later", i % 4, 4, i == 0 ? "1.0" : "2.0");
  ASSERT_EQ(list.localGameConnectButtons.size(), 1u);
  const ServerConnectButton& entry = *list.localGameConnectButtons.begin()->second;
  EXPECT_EQ(entry.currentPlayersAmount, 9 % 4);
  EXPECT_EQ(entry.maxPlayersAmount, 4);
  EXPECT_EQ(entry.serverName->text, "First");  // name and version as first heard
  EXPECT_EQ(entry.version, "1.0");
  EXPECT_FALSE(list.searchingTextParent->activeSelf());
  // The stored counts change as soon as the answer arrives, but the label is only expected to show
  // them after a frame.
  bed.StepFrames(1);
  EXPECT_EQ(entry.playersAmount->text, "1/4");
  list.Refresh();
  EXPECT_TRUE(list.localGameConnectButtons.empty());
  EXPECT_TRUE(list.searchingTextParent->activeSelf());
  // A host's name is its own text: shown as written, never read as markup.
  list.OnServerFound("velquor://127.0.0.19:7777", "<color=red>Host</color>", 1, 2, "1.0");
  // The refresh emptied the map, so its first element is the game just found.
  const ServerConnectButton& marked = *list.localGameConnectButtons.begin()->second;
  EXPECT_EQ(marked.serverName->ShownText(), "<color=red>Host</color>");
}

TEST_F(ServerList, TheSearchingLabelCyclesThroughZeroToThreeDotsAndTheHintComesAfterFiveSeconds) {
  ServersList& list = Open();
  const std::string base = LanguageManager::Translate("menu_searching");
  std::vector<std::string> seen;
  // Each text is read before time moves on, so the first sample is the label without dots. Five
  // samples are needed to see it wrap from three dots back to none.
  for (int step = 0; step < 5; ++step) {
    seen.push_back(list.searchingText->text);
    bed.StepFrames(15);  // 0.25 s
  }
  EXPECT_EQ(seen, (std::vector<std::string>{base, base + ".", base + "..", base + "...", base}));
  // The hint points to adding a server once the search has found nothing for a while.
  Menu* menu = Menu::Instance().get();
  menu->Play();
  menu->Multiplayer();
  menu->Join();
  // The labels above already used 75 frames, or 1.25 s. Four more seconds would pass the
  // five-second limit if it ran from the menu's opening, so this also shows that time before the
  // join screen does not count. Two further seconds make six.
  bed.StepFrames(60 * 4);
  EXPECT_FALSE(list.noGamesHint->activeSelf());
  bed.StepFrames(60 * 2);
  EXPECT_TRUE(list.noGamesHint->activeSelf());
  EXPECT_TRUE(list.searchingTextParent->activeSelf());  // the search still runs
}

TEST_F(ServerList, ALocalGameThatIsFullOrOfAnotherVersionShowsItsWarningAndIsNotJoined) {
  ServersList& list = OpenJoinScreen();
  const std::string own(vq::ApplicationInfo::Version());
  struct Case {
    int current, max;
    std::string version;
    bool full, otherVersion;
  };
  // The last case is both over capacity, 4 of 3, and of another version: the version warning wins
  // and the full warning stays hidden.
  const Case cases[] = {{3, 3, own, true, false}, {1, 3, own + "b", false, true}, {4, 3, own + "b", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Every case uses the same address, and an entry keeps the version it first heard. Without the
    // refresh, later cases would be judged by the first case's version.
    list.Refresh();
    list.OnServerFound("velquor://127.0.0.18:7777", "Host", c.current, c.max, c.version);
    DisconnectException& popups = *DisconnectException::Instance();
    // Popups stay up once shown, so the previous case's warning has to be cleared before this one
    // is checked.
    popups.gameFullWarning->SetActive(false);
    popups.gameVersionWarning->SetActive(false);
    list.localGameConnectButtons.begin()->second->Connect();
    // Longer than the half second (30 frames) the menu waits before starting a session, so a join
    // begun by mistake would have time to show.
    bed.StepFrames(40);
    EXPECT_EQ(popups.gameFullWarning->activeSelf(), c.full);
    EXPECT_EQ(popups.gameVersionWarning->activeSelf(), c.otherVersion);
    if (c.otherVersion) {
      EXPECT_EQ(popups.gameVersionText->text, DisconnectException::GameVersionMessage(c.version));
    }
    EXPECT_FALSE(bed.Net(device).clientActive());
  }
}

// The rows stack top to bottom in list order without overlapping, inside the play
// panel, and a tap on an entry reaches that entry.
TEST_F(ServerList, RowsStackInsideThePanelAndATapReachesTheEntry) {
  ServersList& list = OpenJoinScreen();
  Add(list, "A", "127.0.0.11");
  Add(list, "B", "127.0.0.12");
  list.OnServerFound("velquor://127.0.0.18:7777", "Host", 2, 2, std::string(vq::ApplicationInfo::Version()));
  bed.StepFrames(120);  // past the menu's fade-in, which makes it take taps
  const auto panel = Menu::Instance()->join->GetComponent<vq::RectNode>()->ScreenCorners();
  ASSERT_TRUE(panel);
  // Higher than any row, so the first one passes the overlap check. Screen y grows upward here:
  // each row's top may not exceed the bottom of the row before it, give or take half a pixel.
  float previousBottom = 1e9f;
  int rows = 0;
  for (vq::Transform* child : list.content->transform().children()) {
    // Hidden children are left out of both the stacking check and the row count.
    if (!child->gameObject().activeSelf()) continue;
    const auto corners = child->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
    ASSERT_TRUE(corners) << child->gameObject().name();
    const float top = std::max((*corners)[0].y, (*corners)[2].y);
    const float bottom = std::min((*corners)[0].y, (*corners)[2].y);
    EXPECT_LE(top, previousBottom + 0.5f) << child->gameObject().name() << " overlaps the row above";
    EXPECT_GE(bottom, std::min((*panel)[0].y, (*panel)[2].y)) << child->gameObject().name() << " below the panel";
    previousBottom = bottom;
    ++rows;
  }
  EXPECT_EQ(rows, 6);  // local header, the game, spacing, saved header, B, A
  // The game reports 2/2: a tap on it shows the full warning.
  vq::RectNode& entry = *list.localGameConnectButtons.begin()->second->gameObject().GetComponent<vq::RectNode>();
  const auto corners = entry.ScreenCorners();
  const glm::vec2 middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
  // The tap goes through the router instead of calling Connect, so a row covered by something
  // else, or placed elsewhere than it is drawn, would fail to raise the warning.
  vq::PointerRouter::Of(device).PointerDown(1, middle);
  vq::PointerRouter::Of(device).PointerUp(1, middle);
  bed.StepFrames(2);
  EXPECT_TRUE(DisconnectException::Instance()->gameFullWarning->activeSelf());
}

// More saved servers than the list shows: rows scrolled away take no tap, the keys
// walk to the last server and bring it into view, and the wheel goes back to the top.
TEST_F(ServerList, ALongListScrollsSoTheKeysAndTheWheelReachEveryServer) {
  ServersList& list = OpenJoinScreen();
  for (int i = 0; i < 12; ++i) Add(list, "S" + std::to_string(i), "127.0.0." + std::to_string(20 + i));
  bed.StepFrames(120);
  vq::ScrollRect* scroll = device.FindComponent<vq::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  // Guards the rest of the test: if all twelve rows fitted, nothing would be out of view to scroll
  // to.
  EXPECT_GT(scroll->MaxOffset(), 0.0f);
  vq::Button* oldest = nullptr;  // listed last
  for (vq::Transform* row : list.content->transform().children())
    if (auto* entry = row->gameObject().GetComponent<ServerConnectButton>(); entry && entry->serverName->text == "S0")
      oldest = row->gameObject().GetComponent<vq::Button>();
  ASSERT_NE(oldest, nullptr);
  // Worked out afresh on every call, because scrolling moves the row and a stored point would go
  // stale.
  const auto middle = [&] {
    const auto c = *oldest->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
    return (c[0] + c[2]) * 0.5f;
  };
  vq::PointerRouter& router = vq::PointerRouter::Of(device);
  EXPECT_TRUE(vq::ScrollRect::ScrolledOutOfView(oldest->gameObject()));
  // The row still has a position beyond the visible area, and a tap at that point must not reach
  // it.
  EXPECT_NE(vq::PointerRouter::HandlerFor(router.Raycast(middle())), oldest);

  MenuNavigation* navigation = device.FindComponent<MenuNavigation>();
  ASSERT_NE(navigation, nullptr);
  // The limit of 40 presses ends the loop if the selection never arrives, and the assertion after
  // it then fails. Key down and key up take a frame each, so every round counts as a new press.
  for (int press = 0; press < 40 && navigation->selected() != oldest; ++press) {
    vq::Input::Of(device).SetKey(vq::Key::DownArrow, true);
    bed.StepFrames(1);
    vq::Input::Of(device).SetKey(vq::Key::DownArrow, false);
    bed.StepFrames(1);
  }
  ASSERT_EQ(navigation->selected(), oldest);
  EXPECT_FALSE(vq::ScrollRect::ScrolledOutOfView(oldest->gameObject()));
  EXPECT_EQ(vq::PointerRouter::HandlerFor(router.Raycast(middle())), oldest);

  const auto view = *scroll->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
  // Offset 0 is the top of the list. The scroll amount is far more than needed, so the offset must
  // stop at 0 and not run past it.
  router.Scroll((view[0] + view[2]) * 0.5f, 100.0f);
  EXPECT_FLOAT_EQ(scroll->offset(), 0.0f);
  EXPECT_TRUE(vq::ScrollRect::ScrolledOutOfView(oldest->gameObject()));
}

// Escape closes the topmost window first, and only then goes back a screen.
TEST_F(ServerList, EscapeClosesTheOpenWindowsBeforeLeavingTheJoinScreen) {
  ServersList& list = OpenJoinScreen();
  Add(list, "A", "127.0.0.11");
  list.serverConnectButtons.front()->Edit();
  list.DeleteServerWarning();
  // Three layers are open now: the join screen, the edit window and the delete question. Each
  // GoBack may close just the top one.
  Menu& menu = *Menu::Instance();
  menu.GoBack();
  EXPECT_FALSE(list.deleteServerWarning->activeSelf());
  EXPECT_TRUE(list.serverEdit->activeSelf());
  menu.GoBack();
  EXPECT_FALSE(list.serverEdit->activeSelf());
  DisconnectException::Instance()->ShowGameFull();
  menu.GoBack();
  EXPECT_FALSE(DisconnectException::Instance()->gameFullWarning->activeSelf());
  // Three steps back have closed only windows, so the menu is still at depth 3; the next one
  // leaves the screen.
  EXPECT_EQ(menu.index(), 3);
  menu.GoBack();
  EXPECT_EQ(menu.index(), 2);
}

TEST(SavedServersRecord, TheStoredJsonIsCompactInOrderAndByteExact) {
  SavedServers servers;
  servers.Add("Home \"LAN\"", "127.0.1.4");
  servers.Add("Caf\xC3\xA9", "127.0.0.12:7777");
  EXPECT_EQ(servers.ToJson(),
            "{\"serversName\":[\"Home \\\"LAN\\\"\",\"Caf\xC3\xA9\"],\"ips\":[\"127.0.1.4\",\"127.0.0.12:7777\"]}");
  // Text that is not UTF-8 is stored with the replacement character, never thrown.
  SavedServers broken;
  broken.Add("bad\xFF", "1.2.3.4");
  // The byte FF cannot occur in UTF-8; EF BF BD is the encoding of U+FFFD, the replacement
  // character.
  EXPECT_EQ(broken.ToJson(), "{\"serversName\":[\"bad\xEF\xBF\xBD\"],\"ips\":[\"1.2.3.4\"]}");
}

TEST_F(ServerList, ABadStoredRecordListsNothingAndStaysUntilThePlayerSavesAChange) {
  // In turn: not JSON, an array at the top, strings where arrays belong, a number among the names,
  // and two names for one address. The last has a usable first pair, yet the record is rejected as
  // a whole.
  const char* records[] = {
      "not json",
      "[\"a\"]",
      R"({"serversName":"a","ips":"b"})",
      R"({"serversName":[1],"ips":["b"]})",
      R"({"serversName":["a","b"],"ips":["1.1.1.1"]})",
  };
  for (const char* record : records) {
    SCOPED_TRACE(record);
    // Stored before the menu opens, since that is when the list reads its record.
    prefs().SetString(prefs::kSavedServers, record);
    ServersList& list = Open();
    EXPECT_EQ(list.savedServers.size(), 0u);
    EXPECT_FALSE(list.serverSection->activeSelf());
    EXPECT_EQ(prefs().GetString(prefs::kSavedServers), record);
  }
  ServersList& list = Open();
  // The store still holds the last bad record. The first saved change replaces it entirely, so
  // neither "a" nor "b" survives.
  Add(list, "A", "127.0.0.11");
  EXPECT_EQ(prefs().GetString(prefs::kSavedServers), R"({"serversName":["A"],"ips":["127.0.0.11"]})");
  // A record with one member missing reads that list as empty.
  std::string problem;
  EXPECT_TRUE(SavedServers::FromJson(R"({"serversName":[],"ips":[]})", problem));
  // With both members missing the lists are both empty, so their lengths agree and the record is
  // accepted.
  EXPECT_TRUE(SavedServers::FromJson("{}", problem));
}

}  // namespace
}  // namespace velquor
