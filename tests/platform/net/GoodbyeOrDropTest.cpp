// Whether a lost connection may come back. A device that closes on purpose says
// goodbye (a client stopping, the host stopping or sending a device away) and nothing
// waits for it; a link that drops leaves the vehicle parked on the host and the client
// trying the same host again.
#include <gtest/gtest.h>

#include <functional>

#include "support/NetSampleBehaviours.hpp"
#include "support/NetTestbed.hpp"

namespace {

using vqtest::NetTestbed;
using RejoinState = vq::NetworkManager::RejoinState;

TEST(GoodbyeOrDrop, OnlyADroppedLinkParksTheVehicleAndSendsTheClientBackToTheHost) {
  struct Case {
    const char* what;
    std::function<void(NetTestbed&)> end;
    std::size_t vehiclesOnHost;
    std::size_t parked;
    bool clientTriesAgain;
  };
  auto as = [](vq::Device& device, auto&& fn) {
    vq::Device::Scope scope(device);
    fn(NetTestbed::Net(device));
  };
  const Case cases[] = {
      {"the client stops", [&](NetTestbed& bed) { as(bed.client(0), [](auto& net) { net.StopClient(); }); }, 1, 0,
       false},
      {"the host sends the device away",
       [&](NetTestbed& bed) {
         as(bed.host(), [&](auto& net) { net.CloseAfterFlush(net.connections().back(), "a test"); });
       },
       1, 0, false},
      {"the host stops", [&](NetTestbed& bed) { as(bed.host(), [](auto& net) { net.StopHost(); }); }, 0, 0, false},
      {"the link drops", [](NetTestbed& bed) { bed.network().Unplug("client1"); }, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetTestbed bed({.clients = 1});
    for (const auto& d : bed.devices()) bed.Net(*d).settings.rejoinSeconds = 30.0f;
    ASSERT_TRUE(bed.StartAll());
    c.end(bed);
    bed.StepFrames(60);
    EXPECT_EQ(bed.Vehicles(bed.host()).size(), c.vehiclesOnHost);
    EXPECT_EQ(bed.Net(bed.host()).parkedCount(), c.parked);
    vq::NetworkManager& client = bed.Net(bed.client(0));
    EXPECT_EQ(client.rejoinState() == RejoinState::Reconnecting, c.clientTriesAgain);
    EXPECT_EQ(client.clientActive(), c.clientTriesAgain);
    if (!c.clientTriesAgain) {
      EXPECT_EQ(bed.client(0).scenes().activeSceneName(), vqtest::kTestOfflineScene);
    } else {
      // It waits in the match's scene, holding no copies until the host speaks again.
      EXPECT_EQ(bed.client(0).scenes().activeSceneName(), bed.options().onlineScene);
      EXPECT_EQ(bed.client(0).FindComponent<vq::NetworkIdentity>()->netId(), 0u);
    }
  }
}

}  // namespace
