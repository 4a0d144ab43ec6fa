// The join check over the in-memory transport: the host lets a device in while it has
// a seat and its version text is the host's, and otherwise sends it away with the
// reason, freeing its vehicle at once.
#include <gtest/gtest.h>

#include "core/JoinRefusal.hpp"
#include "core/PlayerDisconnect.hpp"
#include "core/PlayerList.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct JoinCheck : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};

  static PlayerDisconnect* Check(vq::Device& device) {
    vq::Device::Scope scope(device);
    return PlayerDisconnect::Instance().get();
  }
  static bool Accepted(vq::Device& device) {
    const PlayerDisconnect* check = Check(device);
    return check && check->checkCompleted.value();
  }
  static JoinRefusal Refusal(vq::Device& device) { return device.Get<JoinRefusal>(); }
  // Starts the host at `capacity` and waits until its own vehicle is let in.
  void Host(int capacity) {
    vqtest::SetCapacity(bed, capacity);
    ASSERT_TRUE(bed.StartHost());
    ASSERT_TRUE(bed.StepUntil([&] { return Accepted(bed.host()); }));
  }
  // A client that joined and then left again, refused.
  bool Refused(int client) { return !bed.Net(bed.client(client)).clientActive(); }
};

TEST_F(JoinCheck, WithTwoSeatsTheFirstClientIsLetInAndTheSecondIsRefusedAsFull) {
  Host(2);
  ASSERT_TRUE(bed.StartClient(0));
  ASSERT_TRUE(bed.StepUntil([&] { return Accepted(bed.client(0)); }));
  ASSERT_TRUE(bed.StartClient(1));
  ASSERT_TRUE(bed.StepUntil([&] { return Refused(1); }));
  EXPECT_EQ(Refusal(bed.client(1)).exception, Exceptions::GameFull);
  // The first stays in the match, and the refused vehicle is gone from the host.
  bed.StepFrames(30);
  EXPECT_TRUE(bed.Net(bed.client(0)).clientReady());
  EXPECT_EQ(Refusal(bed.client(0)).exception, Exceptions::None);
  EXPECT_EQ(bed.Vehicles(bed.host()).size(), 2u);
  EXPECT_EQ(bed.Vehicles(bed.client(0)).size(), 2u);
  // Its connection is closed too: the host keeps its own and the first client's.
  EXPECT_EQ(bed.Net(bed.host()).connectionCount(), 2u);
}

TEST_F(JoinCheck, TwoDevicesJoiningAtOnceForTheLastSeatGiveItToTheFirstChecked) {
  Host(2);
  ASSERT_TRUE(bed.StartClient(0));
  ASSERT_TRUE(bed.StartClient(1));
  ASSERT_TRUE(bed.StepUntil([&] { return Refused(0) || Refused(1); }));
  bed.StepFrames(30);  // the other stays
  EXPECT_NE(Refused(0), Refused(1)) << "exactly one of the two gets the seat";
  const int seated = Refused(0) ? 1 : 0;
  EXPECT_TRUE(Accepted(bed.client(seated)));
  EXPECT_EQ(bed.Vehicles(bed.host()).size(), 2u);
}

TEST_F(JoinCheck, ASinglePlayerHostRefusesAClientThatReachesIt) {
  Host(1);
  ASSERT_TRUE(bed.StartClient(0));
  ASSERT_TRUE(bed.StepUntil([&] { return Refused(0); }));
  EXPECT_EQ(Refusal(bed.client(0)).exception, Exceptions::GameFull);
  EXPECT_EQ(bed.Vehicles(bed.host()).size(), 1u);
  // The host's own client never leaves on the refusal it saw.
  EXPECT_TRUE(bed.Net(bed.host()).isHost());
}

// A joining vehicle counts towards the players the host waits for only once its
// device is let in: one still being checked (and perhaps refused) never starts the match.
TEST(JoinCheckRoster, TheMatchStartsOnlyOnceTheJoiningDeviceIsLetIn) {
  vqtest::NetTestbedOptions options = vqtest::GameTestbedOptions(1);
  options.link.latency = 0.25f;  // the check's command takes a while to arrive
  NetTestbed bed{options};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartHost());
  ASSERT_TRUE(bed.StartClient(0));
  auto hostSees = [&](auto read) {
    vq::Device::Scope scope(bed.host());
    return read();
  };
  ASSERT_TRUE(bed.StepUntil([&] { return hostSees([] { return PlayerList::Instance()->players.size() == 2; }); }));
  std::uint32_t clientVehicle = 0;
  for (vq::NetworkIdentity* vehicle : bed.Vehicles(bed.host()))
    if (!vehicle->isLocalPlayer()) clientVehicle = vehicle->netId();
  ASSERT_NE(clientVehicle, 0u);
  auto clientAccepted = [&] {
    const auto* check = NetTestbed::FindBehaviour<PlayerDisconnect>(bed.host(), clientVehicle);
    return check && check->checkCompleted.value();
  };
  EXPECT_FALSE(clientAccepted());
  while (!clientAccepted()) {
    EXPECT_FALSE(hostSees([] { return PlayerList::Instance()->allPlayersJoined.value(); }));
    bed.StepFrames(1);
  }
  bed.StepFrames(2);
  EXPECT_TRUE(hostSees([] { return PlayerList::Instance()->allPlayersJoined.value(); }));
}

TEST_F(JoinCheck, OnlyTheSameVersionTextIsLetInEvenLetterCaseCounts) {
  const std::string own(vq::ApplicationInfo::Version());
  std::string shouted = own + "-rc";
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string otherCase = "V" + own;  // differs from "v" + own only in case
  struct Case {
    std::string sent;
    bool refused;
  };
  const Case cases[] = {{own, false}, {shouted, true}, {"v" + own, true}, {otherCase, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    NetTestbed local{vqtest::GameTestbedOptions(1)};
    vqtest::SetCapacity(local, 4);
    ASSERT_TRUE(local.StartAll());
    vq::Device& client = local.client(0);
    {
      vq::Device::Scope scope(client);
      PlayerDisconnect::Instance()->CmdCheck(c.sent);
    }
    // Until the client leaves (the refusal is read before the menu's first frame shows
    // and clears it), or for half a second.
    local.StepUntil([&] { return !local.Net(client).clientActive(); }, 30);
    EXPECT_EQ(!local.Net(client).clientActive(), c.refused);
    if (c.refused) {
      EXPECT_EQ(client.Get<JoinRefusal>().exception, Exceptions::GameVersion);
      EXPECT_EQ(client.Get<JoinRefusal>().version, own);  // the host's version travels with it
    }
  }
}

}  // namespace
}  // namespace velquor
