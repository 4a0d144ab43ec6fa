// LAN discovery over real UDP on 127.0.0.1 (run inside the network jail): a host's
// answers follow its roster, a single-player host never answers, the answer is
// listed under the address it came from, and bad datagrams change nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/PlayerList.hpp"
#include "lobby/DiscoveryMessages.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/net/DiscoveryEndpoint.hpp"
#include "platform/net/UdpSocket.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/Discovery.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

// The loopback address as one number with its first part in the highest byte: 0x7F is 127, and the
// lowest byte is the final 1.
constexpr std::uint32_t kLoopback = 0x7F000001u;

// A device that only searches, on loopback, with the answers it heard.
struct Searcher {
  // The order matters: the target and port overrides are set before the discovery is built, and
  // the interval and callback before it starts. At 0.1 seconds between requests, a short run of
  // frames already holds several.
  explicit Searcher(std::uint16_t port) {
    vq::Device::Scope scope(device);
    NetworkOverrides::Of(device).discoveryTargets = std::vector<std::string>{"127.0.0.1"};
    NetworkOverrides::Of(device).discoveryPort = port;
    NetworkDiscovery& discovery = BuildNetworkDiscovery(device);
    discovery.settings.interval = 0.1f;
    // The callback holds this, so a Searcher has to stay where it was constructed and must not be
    // copied or moved.
    discovery.onServerFound = [this](const DiscoveryResponse& r) { answers.push_back(r); };
    discovery.StartDiscovery();
  }
  vq::Device device{"searcher"};
  std::vector<DiscoveryResponse> answers;
};

// Steps the testbed and the searcher side by side, in real time, since the datagrams
// travel through the system.
bool StepUntil(vqtest::NetTestbed& bed, Searcher& searcher, const std::function<bool()>& done, int frames = 240) {
  // The condition is tested before each frame and once more after the last, so an answer arriving
  // in the final frame still counts. With the 2 ms sleeps, the default 240 frames leave at least
  // 480 ms of real time for datagrams to travel.
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    bed.StepFrames(1);
    searcher.device.Step(bed.options().frameTime);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// The testbed's devices made theirs with their first menu; its settings are taken as
// a role starts.
void Advertise(vq::Device& host, std::uint16_t port) {
  // The port has to be set between building and AdvertiseServer, because a running role does not
  // pick up a later change.
  vq::Device::Scope scope(host);
  NetworkDiscovery& discovery = BuildNetworkDiscovery(host);
  discovery.settings.port = port;
  discovery.AdvertiseServer();
}

// Follows one host from two players to three, out of a capacity of three, and checks that the
// answers change with it.
TEST(Discovery, AnswersFollowTheRosterAndNameTheAddressTheyCameFrom) {
  constexpr std::uint16_t kPort = 47821;
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(2)};
  vqtest::SetCapacity(bed, 3);
  // The host is known by the name above its own vehicle.
  bed.host().Get<vq::PreferencesStore>().SetString("PlayerName", "Zoë the Bold");
  bed.client(0).Get<vq::PreferencesStore>().SetString("PlayerName", "Ana");
  ASSERT_TRUE(bed.StartHost());
  ASSERT_TRUE(bed.StartClient(0));
  // Waits for both vehicles before advertising, so that the very first answer can be held to a
  // count of two.
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 2; }));
  Advertise(bed.host(), kPort);
  Searcher searcher(kPort);
  // Reads the newest answer and needs at least one; the assertion below establishes that before
  // the first use.
  auto last = [&] { return searcher.answers.back(); };
  ASSERT_TRUE(StepUntil(bed, searcher, [&] { return !searcher.answers.empty(); }));
  EXPECT_EQ(last().currentPlayersAmount, 2);
  EXPECT_EQ(last().maxPlayersAmount, 3);
  EXPECT_EQ(last().version, vq::ApplicationInfo::Version());
  EXPECT_EQ(last().serverName, "Zoë the Bold");
  // The host calls itself "localhost"; the list gets the sender's address.
  EXPECT_EQ(last().uri, "velquor://127.0.0.1:7777");
  EXPECT_EQ(last().EndPoint.address, kLoopback);

  ASSERT_TRUE(bed.StartClient(1));
  // Answers that still say two may come in after the join, so this waits for the newest to say
  // three instead of checking the next one.
  ASSERT_TRUE(StepUntil(bed, searcher, [&] { return last().currentPlayersAmount == 3; }));
  EXPECT_EQ(last().maxPlayersAmount, 3);
}

// Hands answers straight to ProcessResponse, with no host and no socket traffic, and compares what
// the callback passes on with what was sent.
TEST(Discovery, AnAnswersTextsAreKeptWholeAndBounded) {
  Searcher searcher(47824);
  vq::Device::Scope scope(searcher.device);
  NetworkDiscovery& discovery = *NetworkDiscovery::Instance();
  const std::string version(vq::ApplicationInfo::Version());
  struct Case {
    std::string sentName, listedName;
    std::string sentVersion, listedVersion;
  };
  // Each row pairs a sent text with the listed one. An empty name becomes "Player", the byte 0xFF,
  // which is not valid UTF-8, becomes one replacement character, and 60 letters are cut to 24.
  const Case cases[] = {
      {"Ana", "Ana", version, version},
      {"", "Player", version, version},
      {"Ana\xff", "Ana\uFFFD", version, version},
      {std::string(60, 'x'), std::string(24, 'x'), version, version},
      // Shown as written: the list takes it literally.
      {"<color=red>Host</color>", "<color=red>Host</color>", version, version},
      // A version is shown in the refusal popup: whole and short, however long it came.
      {"Ana", "Ana", "1.0\xff", "1.0\uFFFD"},
      {"Ana", "Ana", std::string(900, '9'), std::string(NetworkDiscovery::kMaxVersionCharacters, '9')},
  };
  for (const Case& c : cases) {
    DiscoveryResponse answer;
    answer.uri = "velquor://localhost:7777";
    answer.serverName = c.sentName;
    answer.currentPlayersAmount = 1;
    answer.maxPlayersAmount = 2;
    answer.version = c.sentVersion;
    // The callback runs within this call, so the result can be read at once without stepping the
    // device.
    discovery.ProcessResponse(answer, vq::UdpEndpoint{kLoopback, 47777});
    ASSERT_FALSE(searcher.answers.empty());
    EXPECT_EQ(searcher.answers.back().serverName, c.listedName) << c.sentName;
    // A failure prints the version's length, since one of the versions is 900 characters long.
    EXPECT_EQ(searcher.answers.back().version, c.listedVersion) << c.sentVersion.size();
  }
}

TEST(Discovery, ASinglePlayerHostNeverAnswers) {
  constexpr std::uint16_t kPort = 47822;
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  // A capacity of one is what makes this a single-player host.
  vqtest::SetCapacity(bed, 1);
  ASSERT_TRUE(bed.StartHost());
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 1; }));
  // Even advertising (left over from an earlier game), it stays silent.
  Advertise(bed.host(), kPort);
  Searcher searcher(kPort);
  // Silence cannot be waited for, so the condition stays false and all 90 frames run while the
  // searcher keeps asking.
  StepUntil(
      bed, searcher, [] { return false; }, 90);
  EXPECT_TRUE(searcher.answers.empty());
}

// Sends 40 requests in one burst from a single socket and counts the answers: the first ten are
// served and the other thirty dropped.
TEST(Discovery, AHostAnswersEachSenderAtMostTenTimesASecond) {
  constexpr std::uint16_t kPort = 47823;
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartHost());
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 1; }));
  Advertise(bed.host(), kPort);
  {
    vq::Device::Scope scope(bed.host());
    // Makes sure the host is advertising at all, so a wrong count below points at the limit and
    // not at the setup.
    ASSERT_TRUE(NetworkDiscovery::Instance()->isAdvertising());
  }
  vq::UdpSocket asker;
  std::string error;
  // Port 0 lets the system choose a free one. All requests leave from this one socket, so the host
  // sees a single sender.
  ASSERT_TRUE(asker.Open(0, false, error)) << error;
  // Default settings are enough here: Advertise changes only the port, so the host still expects
  // the default handshake.
  const vq::DiscoverySettings settings;
  const auto request = vq::DiscoveryEndpoint::Wrap(settings.handshake, DiscoveryRequest{}.Write());
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(asker.SendTo({kLoopback, kPort}, request, error)) << error;
  int answers = 0;
  std::vector<std::uint8_t> buffer(2048);
  // The sleeps add up to about 40 ms, far from the full second after which more answers would be
  // due.
  for (int frame = 0; frame < 20; ++frame) {  // well under a second of real time
    bed.StepFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    vq::UdpEndpoint from;
    while (asker.Receive(buffer, from)) ++answers;
  }
  EXPECT_EQ(answers, 10);
}

// Works on bytes alone: a datagram has to get through Unwrap and then through
// DiscoveryResponse::Read, and either may refuse it.
TEST(DiscoveryDatagrams, ShortLongWronglyHandshakedOrMalformedOnesAreIgnored) {
  const std::uint64_t handshake = vq::DiscoverySettings{}.handshake;
  DiscoveryResponse good;
  good.uri = "velquor://localhost:7777";
  good.serverName = "Player";
  good.currentPlayersAmount = 1;
  good.maxPlayersAmount = 2;
  good.version = "1.0";
  const std::vector<std::uint8_t> message = good.Write();
  // Takes the bytes by value, so the good message stays intact for the other cases.
  auto with = [&](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  std::vector<std::uint8_t> trailing = message;
  trailing.push_back(0);
  std::vector<std::uint8_t> badUri = message;
  badUri[1 + 2 + 9] = ' ';  // a space inside the host part
  struct Case {
    const char* what;
    std::vector<std::uint8_t> datagram;
    bool read;
  };
  // Each bad row breaks one thing. Cutting three bytes removes the text of the version "1.0",
  // whose length still promises it. Writing 0xFF over the low length byte of the first string
  // makes it claim 254 characters in a message of 48 bytes.
  const std::vector<Case> cases{
      {"a good answer", vq::DiscoveryEndpoint::Wrap(handshake, message), true},
      {"the handshake alone", vq::DiscoveryEndpoint::Wrap(handshake, std::vector<std::uint8_t>{}), false},
      {"shorter than a handshake", {1, 2, 3}, false},
      {"another handshake", vq::DiscoveryEndpoint::Wrap(handshake + 1, message), false},
      {"over-long", vq::DiscoveryEndpoint::Wrap(handshake, std::vector<std::uint8_t>(2000, 1)), false},
      {"cut short",
       vq::DiscoveryEndpoint::Wrap(handshake, std::vector<std::uint8_t>(message.begin(), message.end() - 3)), false},
      {"trailing bytes", vq::DiscoveryEndpoint::Wrap(handshake, trailing), false},
      {"an empty answer", vq::DiscoveryEndpoint::Wrap(handshake, std::vector<std::uint8_t>{0}), false},
      {"a string longer than the datagram", vq::DiscoveryEndpoint::Wrap(handshake, with(message, 1, 0xFF)), false},
      {"an address that is none", vq::DiscoveryEndpoint::Wrap(handshake, badUri), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 1024 is the size limit that the 2000-byte row exceeds. A datagram refused here yields no
    // response, just like one that Read refuses.
    const auto unwrapped = vq::DiscoveryEndpoint::Unwrap(c.datagram, handshake, 1024);
    const auto response = unwrapped ? DiscoveryResponse::Read(*unwrapped) : std::nullopt;
    EXPECT_EQ(response.has_value(), c.read);
    if (response) {
      EXPECT_EQ(response->uri, good.uri);
      EXPECT_EQ(response->serverName, good.serverName);
      EXPECT_EQ(response->currentPlayersAmount, 1);
      EXPECT_EQ(response->maxPlayersAmount, 2);
      EXPECT_EQ(response->version, good.version);
    }
  }
}

// Pins the exact bytes, so a change of encoding that still reads its own output would fail here.
TEST(DiscoveryDatagrams, TheRequestIsTheHandshakeThenOneAndTheAnswerFollowsTheGamesEncodings) {
  // Eight different bytes make the order visible: the lowest, 8, is sent first.
  const std::uint64_t handshake = 0x0102030405060708ull;
  EXPECT_EQ(vq::DiscoveryEndpoint::Wrap(handshake, DiscoveryRequest{}.Write()),
            (std::vector<std::uint8_t>{8, 7, 6, 5, 4, 3, 2, 1, 1}));
  DiscoveryResponse r;
  r.uri = "u:1";
  r.serverName = "";
  r.currentPlayersAmount = 2;
  r.maxPlayersAmount = 3;
  r.version = "v";
  // After the leading 1, a string is a two-byte length plus one, low byte first, then its text:
  // "u:1" is 4, 0 and three characters, and the empty name is 1, 0. The two player counts take
  // four bytes each, also low byte first.
  EXPECT_EQ(r.Write(), (std::vector<std::uint8_t>{1, 4, 0, 'u', ':', '1', 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 'v'}));
}

}  // namespace
}  // namespace velquor
