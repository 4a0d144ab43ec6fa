// A player's name is the player's own: the host keeps one per vehicle, bounded; every
// device shows it as typed, markup and all, above the vehicle and on the leaderboard;
// and the headless round-over report prints it on one row, escaped.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RoundOverReport.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "round/DeathMenu.hpp"
#include "round/LeaderboardElement.hpp"
#include "support/GameTestbed.hpp"
#include "support/GameTraffic.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerName.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

// Markup, a line feed that would forge a report row, and an escape character.
const std::string kName = "<color=red>M\n</color>\x1B";

TEST(PeerNames, BoundingKeepsValidTextOfTheWidgetsLengthAndNeverNothing) {
  // The limit is 24 characters, not bytes: 23 letters and two two-byte characters make 25, so the
  // last is dropped whole and 25 bytes remain. An empty name becomes "Player", and an invalid byte
  // becomes the three-byte replacement character.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"a name as typed", "Zo\xC3\xAB", "Zo\xC3\xAB"},
      {"nothing", "", "Player"},
      {"too long, cut at a character", std::string(23, 'a') + "\xC3\xB1\xC3\xB1", std::string(23, 'a') + "\xC3\xB1"},
      {"invalid bytes", "Ana\xFF", "Ana\xEF\xBF\xBD"},
      {"32 KB of invalid bytes", std::string(32767, '\xC3'),
       [] {
         std::string s;
         // Each stray lead byte turns into one replacement character, and the limit keeps the
         // first 24 of them, 72 bytes in all.
         for (int i = 0; i < 24; ++i) s += "\xEF\xBF\xBD";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayerName::BoundName(c.in), c.out);
  }
}

TEST(PeerNames, ANameIsShownAsTypedEverywhereAndPrintedOnOneEscapedRow) {
  vqtest::NetTestbedOptions options = vqtest::GameTestbedOptions(1);
  // The testbed's own set-up is copied out before the option is replaced, and the lambda captures
  // the copy; calling options.setUp from inside would call the lambda itself.
  auto gameSetUp = options.setUp;
  options.setUp = [gameSetUp](vq::Device& d) {
    gameSetUp(d);
    vq::Device::Scope scope(d);
    // Only the client gets the awkward name, so the host has to receive it over the network before
    // it can show it.
    if (d.name() != "host") vq::PreferencesStore::Of(d).SetString("PlayerName", kName);
  };
  NetTestbed bed{options};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  // The net id names the same vehicle on both devices, which lets the checks below find the
  // client's label on each.
  const std::uint32_t clientVehicle = bed.LocalVehicle(bed.client(0))->netId();

  // A second name for the same vehicle, through the host's real decode path: refused,
  // and charged to its sender.
  {
    vq::Device::Scope scope(bed.host());
    vq::GameObject& onHost = NetTestbed::Find(bed.host(), clientVehicle)->gameObject();
    // The message addresses a behaviour by its index on the object and a call by its registered
    // id, so both are looked up from the running game instead of being written in.
    const vq::NetworkBehaviour* name = vqtest::BehaviourOfClass(onHost, "PlayerName");
    vq::NetWriter args;
    args.WriteString(std::string("Mallory kills=999"));
    const vq::RemoteCall* call = vq::RemoteCallRegistry::Global().Find("PlayerName", "CmdSendNameToServer");
    ASSERT_NE(call, nullptr);
    // The bytes arrive on the connection that belongs to this vehicle, so the refusal is about the
    // name being set already and not about who sent it.
    NetTestbed::Net(bed.host())
        .ReceiveOnServer(
            vqtest::ConnectionOf(bed, clientVehicle),
            vqtest::CallMessage(vq::MessageId::Command, clientVehicle,
                                static_cast<std::uint8_t>(name->behaviourIndex()), call->id, args.bytes()));
    EXPECT_TRUE(
        bed.host().log().Contains(vq::LogLevel::Warning, "Refused PlayerName.CmdSendNameToServer from connection"));
    EXPECT_TRUE(bed.host().log().Contains(vq::LogLevel::Warning, "the vehicle is named already"));
  }
  bed.StepFrames(5);

  for (const auto& d : bed.devices()) {
    vq::Device::Scope scope(*d);
    // Instance() is looked up under the device's scope, so each pass hurts that device's own
    // player; the round is over once both are down.
    Health::Instance()->TakeHealth(100000);
  }
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        for (const auto& d : bed.devices()) {
          vq::Device::Scope scope(*d);
          // The screen may not exist yet on a device, and the names are read only after every
          // device has one that has paid out.
          const DeathMenu* screen = DeathMenu::instance().get();
          if (!screen || !screen->paidOut()) return false;
        }
        return true;
      },
      200));
  bed.StepFrames(3);

  for (const auto& d : bed.devices()) {
    SCOPED_TRACE(d->name());
    vq::Device::Scope scope(*d);
    PlayerName* label = NetTestbed::FindBehaviour<PlayerName>(*d, clientVehicle);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->nameText->ShownText(), kName) << "the label above the vehicle read the name as markup";
    const DeathMenu& screen = *DeathMenu::instance();
    // Rows that are missing or switched off are passed over, so only names a player can see are
    // compared.
    std::vector<std::string> rows;
    for (const auto& row : screen.leaderboardElements)
      if (row && row->player && row->player->enabled()) rows.push_back(row->player->ShownText());
    EXPECT_NE(std::find(rows.begin(), rows.end(), kName), rows.end()) << "the leaderboard read the name as markup";

    const std::string report = app::FormatRoundOver(app::ReadRoundOver(screen));
    std::istringstream lines(report);
    // The report is split at real line feeds: one line for the round and one for each of the two
    // players. An unescaped line feed in the name would make a fourth.
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    ASSERT_EQ(printed.size(), 3u) << report;  // the round, then one row per player
    // The line feed is printed as a backslash and an n, and the escape character as the four
    // characters \x1B; the check after this makes sure the raw byte is gone.
    EXPECT_NE(report.find("<color=red>M\\n</color>\\x1B kills=0"), std::string::npos) << report;
    EXPECT_EQ(report.find('\x1B'), std::string::npos);
  }
}

}  // namespace
}  // namespace velquor
