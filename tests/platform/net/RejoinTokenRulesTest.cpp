// What a rejoin token can and cannot do on the host: it counts only from a device
// that is joining, it never takes a vehicle whose device is still connected, and a
// forged or already used token is a fresh join. The tokens are read off the host's
// real traffic, as an eavesdropper on the link would.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/NetWriter.hpp"
#include "platform/net/RejoinTokens.hpp"
#include "support/CapturingTransport.hpp"
#include "support/NetTestbed.hpp"

namespace {

using vqtest::NetTestbed;
using Token = vq::RejoinTokens::Token;

constexpr int kFramesPerSecond = 60;

// A host with the owner in the match and a stranger about to join.
struct TokenBed {
  NetTestbed bed{{.clients = 2}};
  vq::Device& host = bed.host();
  vq::Device& owner = bed.client(0);     // reachable as "client1"
  vq::Device& stranger = bed.client(1);  // reachable as "client2"
  std::shared_ptr<vqtest::CaptureLog> hostSent = std::make_shared<vqtest::CaptureLog>();

  bool Start() {
    for (const auto& d : bed.devices()) bed.Net(*d).settings.rejoinSeconds = 30.0f;
    bed.Net(host).SetTransport(
        std::make_shared<vqtest::CapturingTransport>(bed.network().TransportFor("host"), hostSent, "host"));
    return bed.StartHost() && bed.StartClient(0) && bed.StepUntil([&] { return bed.LocalVehicle(owner) != nullptr; });
  }

  // The last token the host handed out (to the one device that joined last).
  Token LastTokenSent() const {
    Token token{};
    auto it = std::find_if(hostSent->messages.rbegin(), hostSent->messages.rend(),
                           [](const auto& m) { return m.id == static_cast<std::uint8_t>(vq::MessageId::Token); });
    EXPECT_NE(it, hostSent->messages.rend()) << "the host handed out no token";
    if (it != hostSent->messages.rend())
      std::copy_n(it->bytes.begin() + vq::kMessageHeaderBytes, token.size(), token.begin());
    return token;
  }
  // The stranger starts joining; its token reaches the host before its Ready does.
  void StrangerJoinsShowing(const Token& token) {
    ASSERT_TRUE(bed.StartClient(1));
    const std::size_t before = bed.Net(host).connectionCount();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(host).connectionCount() > before; }, 10));
    ShowToken(bed.Net(host).connections().back(), token);
  }
  void ShowToken(vq::ConnectionId from, const Token& token) {
    vq::NetWriter packet;
    packet.WriteUInt8(static_cast<std::uint8_t>(vq::MessageId::Rejoin));
    packet.WriteUInt16(static_cast<std::uint16_t>(token.size()));
    packet.WriteBytes(token);
    vq::Device::Scope scope(host);
    bed.Net(host).ReceiveOnServer(from, packet.bytes());
  }
  vq::ConnectionId OwnerOf(std::uint32_t netId) {
    const vq::NetworkIdentity* identity = NetTestbed::Find(host, netId);
    return identity ? identity->ownerConnection() : vq::kNoConnection;
  }
};

struct RejoinTokenRules : ::testing::Test, TokenBed {
  void SetUp() override { ASSERT_TRUE(Start()); }
};

TEST(RejoinTokenWait, AConnectedOwnersTokenWaitsAndTakesTheVehicleOnlyOnceItsDeviceIsGone) {
  struct Case {
    const char* what;
    bool ownerDropsMeanwhile;
  };
  for (const Case c : {Case{"the owner stays", false}, Case{"the owner's link drops", true}}) {
    SCOPED_TRACE(c.what);
    TokenBed fixture;
    ASSERT_TRUE(fixture.Start());
    NetTestbed& bed = fixture.bed;
    const std::uint32_t vehicle = bed.LocalVehicle(fixture.owner)->netId();
    const vq::ConnectionId ownerConnection = fixture.OwnerOf(vehicle);
    fixture.StrangerJoinsShowing(fixture.LastTokenSent());
    bed.StepFrames(kFramesPerSecond);
    EXPECT_EQ(fixture.OwnerOf(vehicle), ownerConnection);
    EXPECT_EQ(bed.LocalVehicle(fixture.stranger), nullptr) << "a waiting device gets no vehicle";
    EXPECT_TRUE(fixture.host.log().Contains("waits"));
    if (!c.ownerDropsMeanwhile) {
      // The host's ready time runs out: the stranger is let go, the owner keeps playing.
      ASSERT_TRUE(bed.StepUntil([&] { return !bed.Net(fixture.stranger).clientActive(); }, 8 * kFramesPerSecond));
      EXPECT_EQ(fixture.OwnerOf(vehicle), ownerConnection);
      EXPECT_EQ(bed.LocalVehicle(fixture.owner)->netId(), vehicle);
      EXPECT_TRUE(bed.Net(fixture.owner).clientReady());
      continue;
    }
    // The drop reaches the host while the stranger waits: whoever holds the token is
    // the device that came back, and gets the vehicle.
    bed.network().Unplug("client1");
    ASSERT_TRUE(bed.StepUntil([&] { return bed.LocalVehicle(fixture.stranger) != nullptr; }, kFramesPerSecond));
    EXPECT_EQ(bed.LocalVehicle(fixture.stranger)->netId(), vehicle);
    EXPECT_EQ(fixture.OwnerOf(vehicle), bed.Net(fixture.host).connections().back());
    EXPECT_EQ(bed.Net(fixture.host).parkedCount(), 0u);
  }
}

TEST_F(RejoinTokenRules, ATokenFromADeviceAlreadyInTheMatchIsBadInputAndChangesNothing) {
  const std::uint32_t vehicle = bed.LocalVehicle(owner)->netId();
  const vq::ConnectionId ownerConnection = OwnerOf(vehicle);
  ShowToken(ownerConnection, LastTokenSent());
  bed.StepFrames(5);
  EXPECT_TRUE(host.log().Contains(vq::LogLevel::Warning, "it is not joining"));
  EXPECT_EQ(OwnerOf(vehicle), ownerConnection);
  // The token still brings the owner back after a drop.
  bed.network().Unplug("client1");
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(host).parkedCount() == 1; }, kFramesPerSecond));
  bed.network().Replug("client1");
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(owner).rejoinState() == vq::NetworkManager::RejoinState::Rejoined; },
                            3 * kFramesPerSecond));
  EXPECT_EQ(bed.LocalVehicle(owner)->netId(), vehicle);
}

TEST_F(RejoinTokenRules, AForgedOrAlreadyUsedTokenIsAFreshJoin) {
  const std::uint32_t vehicle = bed.LocalVehicle(owner)->netId();
  const Token first = LastTokenSent();
  // The owner drops and comes back: its first token is used up.
  bed.network().Unplug("client1");
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(host).parkedCount() == 1; }, kFramesPerSecond));
  bed.network().Replug("client1");
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(owner).rejoinState() == vq::NetworkManager::RejoinState::Rejoined; },
                            3 * kFramesPerSecond));
  const vq::ConnectionId ownerConnection = OwnerOf(vehicle);

  Token forged = first;
  forged[0] ^= 0x5a;
  struct Case {
    const char* what;
    Token token;
  };
  for (const Case& c : {Case{"forged", forged}, Case{"used", first}}) {
    SCOPED_TRACE(c.what);
    StrangerJoinsShowing(c.token);
    ASSERT_TRUE(bed.StepUntil([&] { return bed.LocalVehicle(stranger) != nullptr; }, kFramesPerSecond));
    EXPECT_NE(bed.LocalVehicle(stranger)->netId(), vehicle);
    EXPECT_TRUE(host.log().Contains("holds nothing"));
    EXPECT_EQ(OwnerOf(vehicle), ownerConnection);
    EXPECT_EQ(bed.Vehicles(host).size(), 3u);
    vq::Device::Scope scope(stranger);
    bed.Net(stranger).StopClient();
    bed.StepFrames(3);
  }
  // A device that leaves on purpose takes its vehicle with it: nothing is parked.
  EXPECT_EQ(bed.Vehicles(host).size(), 2u);
  EXPECT_EQ(bed.Net(host).parkedCount(), 0u);
}

}  // namespace
