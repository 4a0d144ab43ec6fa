/*
 * Walks a testbed's devices through the menu and then through two matches, halting at each screen
 * to hand the device to the caller's look. A stop has three beats: call the component a player's
 * button would reach, step frames until the result is laid out, then look. Component calls mostly
 * go through On, because Instance() takes no device and so depends on the one in scope. State
 * carries over between stops, so a window opened for one look is closed before an unrelated one,
 * and the order of the calls matters.
 */
#include "layout/ScreenTour.hpp"

#include "core/GameState.hpp"
#include "core/Pause.hpp"
#include "lobby/DisconnectException.hpp"
#include "lobby/Menu.hpp"
#include "lobby/ServersList.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/input/Input.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Toggle.hpp"
#include "progression/CloudSave.hpp"
#include "progression/PlayerSelect.hpp"
#include "round/DeathMenu.hpp"
#include "round/LeaveMatch.hpp"
#include "support/GameTestbed.hpp"
#include "support/TempFolder.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/Revive.hpp"

namespace vqtest {

namespace {

// Names as players type them: short ones, and ones longer than any box.
constexpr const char* kShortNames[] = {"Ana", "Bo", "Carmen", "Dmitri"};
// The round-over board picks from these by index modulo 4, so the array must keep at least four
// entries.
constexpr const char* kLongNames[] = {"Maximiliano Fernández-Castellanos", "WWWWWWWWWWWWWWWWWWWWWWWW",
                                      "The Unstoppable Night Rider 3000", "Bartholomew Montgomery III"};
// The first two become saved servers and the last two servers found on the network, so each half
// of the list gets a short name and a long one.
constexpr const char* kServerNames[] = {"Living room", "Grandma's house on the other side of town", "Dmitri's game",
                                        "LAN party at the community centre, table 12"};
constexpr const char* kOtherVersion = "0.9.12-preview";

// Makes the device current, then opens a callback scope on it, and runs fn inside both. The scopes
// close in reverse order when fn returns, so pointers that fn looked up should not be relied on
// through Instance() afterwards.
template <class F>
void On(vq::Device& device, F&& fn) {
  vq::Device::Scope scope(device);
  vq::Device::CallbackScope callbacks(device);
  fn();
}

// Both tours call this right after making a testbed, before they step a frame or start a role, so
// that the screens come up in the language asked for.
void SetLanguage(vq::Device& device, const std::string& language) {
  vq::Device::Scope scope(device);
  vq::SystemLanguage::Of(device).SetOverride(language);
}

// Shows or hides the window `which` names (looked up on the device).
template <class F>
void Show(vq::Device& device, F&& which, bool shown) {
  // The window comes as a callable rather than a pointer because finding it goes through
  // Instance(), which has to run inside the scope opened here. An empty reference leaves the
  // screen as it is.
  On(device, [&] {
    if (vq::GameObject* o = which().get()) o->SetActive(shown);
  });
}

}  // namespace

// Collected once, on the first call, and shared after that. The default name belongs here too: the
// first match of TourMatch stores no player names, so its vehicles have none of the names above.
const std::set<std::string>& TourNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> all;
    for (const char* n : kShortNames) all.insert(n);
    for (const char* n : kLongNames) all.insert(n);
    for (const char* n : kServerNames) all.insert(n);
    all.insert(velquor::PlayerName::kDefaultName);
    return all;
  }();
  return names;
}

// Runs on a host device alone, with no clients. It goes from the garage to settings, cloud saves
// and the play windows, then to the popups, and each part expects the menu as the part before it
// left it.
void TourMenu(const std::string& language, const LookAt& look) {
  using velquor::Menu;
  NetTestbed bed{GameTestbedOptions(0)};
  vq::Device& d = bed.host();
  // Cloud saves go to this temporary folder, so connecting and restoring below work on files of
  // this tour only.
  TempFolder cloud;
  SetLanguage(d, language);
  On(d, [&] {
    vq::SavedGames::Of(d).SetFolder(cloud.path());
    auto& store = d.Get<vq::PreferencesStore>();
    store.SetString("PlayerName", kShortNames[2]);
    // The balance is kept this low for the garage.refused stop, where Buy has to be turned down.
    store.SetInt("Money", 3);
  });
  const StepFrames step = [&](int frames) { bed.StepFrames(frames); };
  // Looks the menu up afresh at each call and dereferences it unchecked, so it must not be called
  // before the first frames have built the menu.
  auto menu = [&]() -> Menu& {
    vq::Device::Scope scope(d);
    return *Menu::Instance().get();
  };
  // Steps before looking, so `frames` is the time the change just made gets to show. The false
  // marks a menu screen, which main then leaves out of the split-screen sizes.
  auto screen = [&](const char* name, int frames) {
    step(frames);
    look(name, d, step, false);
  };

  screen("menu", 150);

  On(d, [&] { menu().ShowUpdradeAndCustomizeMenu(); });
  screen("garage", 60);
  On(d, [&] { velquor::PlayerSelect::Instance()->Move(2); });
  screen("garage.price", 20);
  On(d, [&] { velquor::PlayerSelect::Instance()->Buy(); });
  screen("garage.refused", 5);
  On(d, [&] { menu().ShowMainMenu(); });
  // No look here: the main menu gets the same 60 frames to return as the garage had to open,
  // before Settings is called on it.
  step(60);

  On(d, [&] { menu().Settings(); });
  screen("settings", 5);
  Show(
      d, [&] { return menu().settings; }, false);

  Show(
      d, [&] { return menu().cloudSave; }, true);
  screen("cloud", 5);
  On(d, [&] { velquor::CloudSave::Instance()->Connect(); });
  screen("cloud.signedin", 30);
  // The warning only asks; the restore itself is the separate call after the next look, so both
  // states are seen.
  On(d, [&] { velquor::CloudSave::Instance()->RestoreWarning(); });
  screen("cloud.restorewarning", 3);
  On(d, [&] { velquor::CloudSave::Instance()->Restore(); });
  screen("cloud.restored", 3);
  // The notice is a window of its own and is switched off before the cloud window that was opened
  // first.
  On(d, [&] { velquor::CloudSave::Instance()->restoreComplete->SetActive(false); });
  Show(
      d, [&] { return menu().cloudSave; }, false);
  Show(
      d, [&] { return menu().noInternetWarning; }, true);
  screen("nointernet", 3);
  Show(
      d, [&] { return menu().noInternetWarning; }, false);

  // From here each call acts on the window the previous one opened: Play, Multiplayer, Create,
  // then Back and Join.
  On(d, [&] { menu().Play(); });
  screen("play", 20);
  On(d, [&] { menu().Multiplayer(); });
  screen("play.multiplayer", 5);
  On(d, [&] { menu().Create(); });
  screen("play.create", 5);
  On(d, [&] {
    for (const char* name : {"FillWithBots", "SameScreen"})
      if (vq::GameObject* o = d.FindObject(name)) o->GetComponent<vq::Toggle>()->SetIsOn(true);
  });
  screen("play.create.switches", 3);
  // The switches go off again before Back, so that the screens after this one do not inherit bots
  // or a shared screen.
  On(d, [&] {
    for (const char* name : {"FillWithBots", "SameScreen"})
      if (vq::GameObject* o = d.FindObject(name)) o->GetComponent<vq::Toggle>()->SetIsOn(false);
    menu().Back();
    menu().Join();
  });
  screen("play.join", 5);
  // The same window as the stop before, 360 frames later: the hint shows only after a player has
  // waited there.
  screen("play.join.hint", 60 * 6);

  using velquor::ServersList;
  // Feeds the list directly instead of waiting for the network. The saved names and addresses are
  // parallel arrays, the name at an index belonging to the address at that index, and both are
  // filled before GetSavedServers reads them.
  On(d, [&] {
    ServersList& list = *ServersList::Instance();
    list.OnServerFound("velquor://192.168.1.20:7777", kServerNames[2], 1, 4, std::string(kOtherVersion));
    list.OnServerFound("velquor://192.168.1.31:7777", kServerNames[3], 2, 3, std::string(kOtherVersion));
    list.savedServers.serversName = {kServerNames[0], kServerNames[1]};
    list.savedServers.ips = {"192.168.1.40", "grandma-pc.example.net:7777"};
    list.GetSavedServers();
  });
  screen("play.join.list", 3);
  On(d, [&] { ServersList::Instance()->AddServerWindow(); });
  screen("play.join.add", 3);
  Show(
      d, [&] { return ServersList::Instance()->addServer; }, false);
  // Takes the first button of the list, which exists only because the servers were put in above.
  On(d, [&] { ServersList::Instance()->Edit(*ServersList::Instance()->serverConnectButtons.front()); });
  screen("play.join.edit", 3);
  On(d, [&] { ServersList::Instance()->DeleteServerWarning(); });
  screen("play.join.delete", 3);
  // Nothing was deleted: the warning is closed unanswered, and then the edit window beneath it.
  Show(
      d, [&] { return ServersList::Instance()->deleteServerWarning; }, false);
  Show(
      d, [&] { return ServersList::Instance()->serverEdit; }, false);
  struct Popup {
    const char* screen;
    // A pointer to member, so the window is fetched from the current ServersList inside Show and
    // not held across frames.
    vq::Ref<vq::GameObject> ServersList::*window;
  };
  // These popups are switched on directly, without adding, changing or deleting a server, so the
  // saved list stays as it was.
  for (const Popup& p : {Popup{"popup.serveradded", &ServersList::addServerCompleted},
                         Popup{"popup.serverchanged", &ServersList::serverEditApply},
                         Popup{"popup.serverdeleted", &ServersList::deleteServer}}) {
    Show(
        d, [&] { return (*ServersList::Instance()).*p.window; }, true);
    screen(p.screen, 3);
    Show(
        d, [&] { return (*ServersList::Instance()).*p.window; }, false);
  }
  using velquor::DisconnectException;
  On(d, [&] { DisconnectException::Instance()->ShowGameVersion(kOtherVersion); });
  screen("popup.version", 3);
  Show(
      d, [&] { return DisconnectException::Instance()->gameVersionWarning; }, false);
  On(d, [&] { DisconnectException::Instance()->ShowGameFull(); });
  screen("popup.gamefull", 3);
  Show(
      d, [&] { return DisconnectException::Instance()->gameFullWarning; }, false);
}

namespace {

// A match's vehicles on one device, by their owners' names.
std::vector<velquor::PlayerName*> Names(vq::Device& device) {
  vq::Device::Scope scope(device);
  return device.FindComponents<velquor::PlayerName>();
}

// Health::Instance() is resolved on the device passed in, so this downs that device's own player.
// With no vehicle there, nothing happens.
void Down(vq::Device& device) {
  On(device, [&] {
    if (velquor::Health* health = velquor::Health::Instance().get()) health->TakeHealth(100000);
  });
}

}  // namespace

// Uses two testbeds one after the other: a host with one client for the connection screens, then a
// host with three clients for the rest. If a role does not start, the tour ends at that point and
// the later screens are not looked at.
void TourMatch(const std::string& language, const LookAt& look) {
  // Waiting for a second player, then that player's link lost and found again.
  {
    NetTestbed bed{GameTestbedOptions(1)};
    for (const auto& device : bed.devices()) SetLanguage(*device, language);
    // Room for two with only the host started is what keeps the match waiting.
    SetCapacity(bed, 2);
    const StepFrames step = [&](int frames) { bed.StepFrames(frames); };
    if (!bed.StartHost()) return;
    step(90);
    look("match.waiting", bed.host(), step, true);
    if (!bed.StartClient(0)) return;
    step(240);
    vq::Device& client = bed.client(0);
    // The host goes quiet: the client hears nothing for three seconds.
    const StepFrames clientAlone = [&](int frames) {
      // Steps the client without the host or the network, so its clock runs on while nothing
      // reaches it.
      for (int i = 0; i < frames; ++i) client.Step(bed.options().frameTime);
    };
    clientAlone(180);
    // look gets clientAlone, not step: the frames it steps for layout would otherwise let the host
    // be heard again and take the message away.
    look("match.lostconnection", client, clientAlone, true);
    // Both sides run again for half a second, which mends the link before it is cut for real. The
    // network knows client(0) as "client1".
    step(30);
    bed.network().Unplug("client1");
    step(90);
    look("match.reconnecting", client, step, true);
  }

  NetTestbed bed{GameTestbedOptions(3)};
  for (int i = 0; i < 4; ++i) {
    vq::Device& device = *bed.devices()[static_cast<std::size_t>(i)];
    SetLanguage(device, language);
    vq::Device::Scope scope(device);
    // Names and languages are stored before StartAll, so the vehicles are made with them already
    // in place.
    device.Get<vq::PreferencesStore>().SetString("PlayerName", kShortNames[i]);
  }
  SetCapacity(bed, 4);
  if (!bed.StartAll()) return;
  vq::Device& host = bed.host();
  const StepFrames step = [&](int frames) { bed.StepFrames(frames); };
  // Gives 0 while there is no GameState yet, so the wait below simply goes on stepping until the
  // first wave, for at most 600 frames.
  auto wave = [&] {
    vq::Device::Scope scope(host);
    const velquor::GameState* state = velquor::GameState::Instance().get();
    return state ? state->waves.value() : 0;
  };
  bed.StepUntil([&] { return wave() >= 1; }, 60 * 10);
  step(50);
  look("match.wavebanner", host, step, true);
  // The banner was caught 50 frames into the wave; these 150 let it go, leaving the plain
  // counters.
  step(150);
  look("match.hud", host, step, true);
  // An instant-kill pickup: its indicator under the counters.
  On(host, [&] {
    // killTime is written before the flag, so whatever reacts to instantKill already finds the new
    // time.
    velquor::GameState::Instance()->killTime.Set(0.0f);
    velquor::GameState::Instance()->instantKill.Set(true);
  });
  step(30);
  look("match.instantkill", host, step, true);
  On(host, [&] { velquor::GameState::Instance()->instantKill.Set(false); });
  // The first match's hint, as touch and a controller play.
  for (const auto& [name, used] : {std::pair{"match.hint.touch", vq::InputDevice::Touch},
                                   std::pair{"match.hint.controller", vq::InputDevice::Gamepad}}) {
    vq::Input::Of(host).NoteUsed(used);
    step(2);
    look(name, host, step, true);
  }
  // Clears the noted input, so that the controller's state does not carry over to the pause
  // screens.
  vq::Input::Of(host).NoteUsed(vq::InputDevice::None);

  // There is no step before this look or the next: main's look steps two frames itself for each
  // size before checking.
  On(host, [&] { velquor::Pause::Instance()->PauseGame(); });
  look("match.pause", host, step, true);
  // The host of a match for four asks before a leave that ends it for everyone.
  On(host, [&] { host.FindComponent<velquor::LeaveMatch>()->Leave(); });
  look("match.leaveconfirm", host, step, true);
  // Undone from the inside out: the question is withdrawn first, then the pause menu it was asked
  // from.
  On(host, [&] { host.FindComponent<velquor::LeaveMatch>()->Stay(); });
  On(host, [&] { velquor::Pause::Instance()->ResumeGame(); });

  // The client goes down first, while the host still drives, because the host's screen is the one
  // looked at. Only after that look does the host go down too.
  Down(bed.client(0));
  step(60);
  look("match.teammatedown", host, step, true);
  Down(host);
  step(60);
  look("match.downed", host, step, true);
  // Teammates halfway through reviving both downed vehicles (the host keeps the timers).
  On(host, [&] {
    for (velquor::Revive* revive : host.FindComponents<velquor::Revive>())
      if (revive->health && revive->health->isDead.value()) revive->reviveTime.Set(1.5f);
  });
  step(40);
  look("match.reviving", host, step, true);

  // The round ends with four long names on the board.
  On(host, [&] {
    // The index wraps at 4, so a fifth vehicle would get the first name again and not read past
    // the array.
    std::size_t i = 0;
    for (velquor::PlayerName* name : Names(host)) name->playerName.Set(std::string(kLongNames[i++ % 4]));
  });
  // The host is down already, so downing the other three devices' players leaves nobody up, and
  // that is what isAllDead waits for.
  for (int i = 1; i < 4; ++i) Down(*bed.devices()[static_cast<std::size_t>(i)]);
  bed.StepUntil(
      [&] {
        vq::Device::Scope scope(host);
        const velquor::DeathMenu* screen = velquor::DeathMenu::instance().get();
        return screen && screen->isAllDead.value();
      },
      60 * 5);
  step(90);
  look("match.roundover", host, step, true);
}

}  // namespace vqtest
