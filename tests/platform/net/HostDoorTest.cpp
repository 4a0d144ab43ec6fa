// The host over ENet on loopback, against peers that do not play by the rules: connect
// packets that never finish the handshake, connections that never get ready, and a
// client that sends nothing but malformed messages. Other loopback addresses
// (127.0.0.2, ...) give the hostile peers their own source addresses.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/net/EnetTransport.hpp"
#include "platform/net/PacketCompression.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "support/NetSampleBehaviours.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vqtest::TestShoot;

// Each case runs in a process of its own: the cases' ports are spaced so that the
// processes of neighbouring ids never share one.
std::uint16_t TestPort(int offset) { return static_cast<std::uint16_t>(30000 + (getpid() % 3500) * 4 + offset); }

// A device with the sample content on ENet; `bind` is the client's source address.
std::unique_ptr<vq::Device> MakeDevice(const char* name, std::uint16_t port, vq::EnetLimits limits) {
  auto device = std::make_unique<vq::Device>(name);
  device->log().SetEchoInfo(false);
  vq::Device::Scope scope(*device);
  vqtest::RegisterSampleContent(*device);
  vq::NetworkManager& net = vq::NetworkManager::Of(*device);
  net.SetTransport(std::make_shared<vq::EnetTransport>("127.0.0.1", limits));
  net.settings.onlineScene = vqtest::kTestOnlineScene;
  net.settings.offlineScene = vqtest::kTestOfflineScene;
  net.settings.playerTemplate = vqtest::kTestPlayerTemplate;
  net.settings.port = port;
  device->scenes().Load(vqtest::kTestOfflineScene);
  return device;
}

// A host with four transport slots (two players, two spare), so a few hostile peers
// take every one of them.
std::unique_ptr<vq::Device> StartFourSlotHost(std::uint16_t port, vq::EnetLimits limits) {
  auto host = MakeDevice("host", port, limits);
  vq::NetworkManager& net = vq::NetworkManager::Of(*host);
  net.settings.maxConnections = 2;
  net.settings.spareConnections = 2;
  vq::Device::Scope scope(*host);
  EXPECT_TRUE(net.StartHost());
  return host;
}

// An honest player from 127.0.0.1, already knocking.
std::unique_ptr<vq::Device> StartJoiner(std::uint16_t port) {
  vq::EnetLimits limits;
  limits.clientBindAddress = "127.0.0.1";
  auto joiner = MakeDevice("joiner", port, limits);
  vq::Device::Scope scope(*joiner);
  EXPECT_TRUE(vq::NetworkManager::Of(*joiner).StartClient(vq::NetAddress{"127.0.0.1", port}));
  return joiner;
}

// A bare ENet endpoint on a source address of its own, speaking our protocol tag.
class RawPeer {
 public:
  RawPeer(const char* bind, std::uint16_t port) {
    ENetAddress local{};
    enet_address_set_host_ip(&local, bind);
    local.port = 0;
    host_ = enet_host_create(&local, 1, 1, 0, 0);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    if (host_) peer_ = enet_host_connect(host_, &server, 1, vq::EnetTransport::kProtocolTag);
  }
  ~RawPeer() {
    if (host_) enet_host_destroy(host_);
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool valid() const { return host_ && peer_; }
  // Services the link (handshake, acknowledgements); false once the host has closed it.
  bool Pump() {
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) closed_ = true;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    return !closed_;
  }
  // Sends the first connect packet and nothing after: the host's answer is never acknowledged.
  void SendConnectOnly() { enet_host_flush(host_); }
  // Compressed as the game's transport does, so the host reads the messages themselves.
  void Send(const std::vector<std::uint8_t>& bytes) {
    compressor_.Compress(bytes, compressed_);
    enet_peer_send(peer_, 0, enet_packet_create(compressed_.data(), compressed_.size(), ENET_PACKET_FLAG_RELIABLE));
  }
  bool connected() const { return connected_; }
  bool closed() const { return closed_; }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  vq::PacketCompressor compressor_;
  std::vector<std::uint8_t> compressed_;
  bool connected_ = false;
  bool closed_ = false;
};

// Steps the devices in real time (and runs `each` per frame) until `done` or `limit`.
double RunUntil(const std::vector<vq::Device*>& devices, const std::function<bool()>& done, double limit,
                const std::function<void()>& each = {}) {
  const auto start = Clock::now();
  auto last = start;
  for (;;) {
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if (done() || elapsed > limit) return elapsed;
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    for (vq::Device* d : devices) {
      vq::Device::Scope scope(*d);
      d->Step(dt > 0.0f ? dt : 0.001f);
    }
    if (each) each();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

class HostDoor : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(enet_initialize(), 0); }
  void TearDown() override { enet_deinitialize(); }
};

TEST_F(HostDoor, HalfOpenAndIdleConnectionsFromThreeAddressesDoNotKeepAJoinerOut) {
  const std::uint16_t port = TestPort(0);
  vq::EnetLimits hostLimits;
  hostLimits.handshakeTimeoutMs = 1000;
  auto host = StartFourSlotHost(port, hostLimits);
  vq::NetworkManager& hostNet = vq::NetworkManager::Of(*host);
  hostNet.settings.readyTimeout = 0.5f;

  // Four peers per address (the per-address cap), from three addresses: half-open,
  // idle (connected, never ready), and a mix.
  std::vector<std::unique_ptr<RawPeer>> halfOpen, idle;
  for (const char* address : {"127.0.0.2", "127.0.0.4"})
    for (int i = 0; i < (address[8] == '2' ? 4 : 2); ++i) halfOpen.push_back(std::make_unique<RawPeer>(address, port));
  for (const char* address : {"127.0.0.3", "127.0.0.4"})
    for (int i = 0; i < (address[8] == '3' ? 4 : 2); ++i) idle.push_back(std::make_unique<RawPeer>(address, port));
  for (auto& p : halfOpen) {
    ASSERT_TRUE(p->valid());
    p->SendConnectOnly();
  }
  auto pumpIdle = [&] {
    for (auto& p : idle) p->Pump();
  };
  // Every host slot is taken before the joiner tries.
  RunUntil(
      {host.get()}, [&] { return hostNet.connectionCount() >= 3; }, 2.0, pumpIdle);

  auto joiner = StartJoiner(port);
  vq::NetworkManager& joinerNet = vq::NetworkManager::Of(*joiner);
  const double joinSeconds = RunUntil(
      {host.get(), joiner.get()}, [&] { return joinerNet.clientReady(); }, 10.0, pumpIdle);
  EXPECT_TRUE(joinerNet.clientReady());
  EXPECT_LT(joinSeconds, 2.0) << "the joiner waited this long at the door";

  // The hostile peers are all gone by now, each with a line saying why.
  RunUntil(
      {host.get(), joiner.get()}, [&] { return hostNet.connectionCount() == 2; }, 4.0, pumpIdle);
  EXPECT_EQ(hostNet.connectionCount(), 2u) << "the host's own client and the joiner";
  EXPECT_TRUE(host->log().Contains(vq::LogLevel::Warning, "a half-open connection from 127.0.0.2"));
  EXPECT_TRUE(host->log().Contains(vq::LogLevel::Warning, "it joined but was not ready within"));
  EXPECT_TRUE(joinerNet.clientReady());
}

// More flooding addresses than the per-address cap can hold back, each peer sending a
// connect and nothing after, a new one every frame: the handshake timeout alone would
// keep the door shut, so the oldest handshake has to give way for the joiner.
TEST_F(HostDoor, AFloodOfHalfOpenConnectsFromManyAddressesGivesWayToAJoiner) {
  const std::uint16_t port = TestPort(2);
  vq::EnetLimits hostLimits;
  hostLimits.freeSlotReserve = 1;
  auto host = StartFourSlotHost(port, hostLimits);
  const char* const addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                   "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9"};
  std::vector<std::unique_ptr<RawPeer>> flood;
  std::size_t next = 0;
  auto floodOnce = [&] {
    if (flood.size() >= 300) return;  // bounded: enough to outlast the test
    flood.push_back(std::make_unique<RawPeer>(addresses[next++ % std::size(addresses)], port));
    if (flood.back()->valid()) flood.back()->SendConnectOnly();
  };
  for (int i = 0; i < 32; ++i) floodOnce();
  RunUntil(
      {host.get()}, [] { return false; }, 0.5, floodOnce);

  auto joiner = StartJoiner(port);
  vq::NetworkManager& joinerNet = vq::NetworkManager::Of(*joiner);
  RunUntil(
      {host.get(), joiner.get()}, [&] { return joinerNet.clientReady(); }, 4.0, floodOnce);
  EXPECT_TRUE(joinerNet.clientReady()) << "the flood kept the joiner out past the handshake timeout's reach";
  EXPECT_TRUE(host->log().Contains(vq::LogLevel::Warning, "the oldest handshake gave way"));
}

// Complete connections that never say Ready, as many as the game's 64 transport slots,
// from 16 addresses (four each, the per-address cap) and from 64, each opened again as
// soon as the host closes it: idle joiners give way to a real one before the door is
// full, the longest idle first, and never one still inside a normal load.
TEST_F(HostDoor, IdleConnectionsFillingEverySlotGiveWayToAJoiner) {
  struct Flood {
    int addresses;
    int perAddress;
  };
  int offset = 3;
  for (const Flood flood : {Flood{16, 4}, Flood{64, 1}}) {
    SCOPED_TRACE(fmt::format("{} addresses x {}", flood.addresses, flood.perAddress));
    const std::uint16_t port = TestPort(offset++);
    auto host = MakeDevice("host", port, {});
    vq::NetworkManager& hostNet = vq::NetworkManager::Of(*host);
    hostNet.settings.maxConnections = 8;
    hostNet.settings.spareConnections = 56;
    {
      vq::Device::Scope scope(*host);
      ASSERT_TRUE(hostNet.StartHost());
    }
    std::vector<std::string> sources;
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int a = 0; a < flood.addresses; ++a)
      for (int i = 0; i < flood.perAddress; ++i) {
        sources.push_back("127.0.0." + std::to_string(2 + a));
        idle.push_back(std::make_unique<RawPeer>(sources.back().c_str(), port));
      }
    int reopened = 0;
    auto keepIdle = [&] {
      for (std::size_t i = 0; i < idle.size(); ++i)
        if (!idle[i]->Pump()) {
          idle[i] = std::make_unique<RawPeer>(sources[i].c_str(), port);
          ++reopened;
        }
    };
    // The flood takes the door, and stays past a normal load.
    RunUntil(
        {host.get()}, [&] { return hostNet.connectionCount() >= 48; }, 5.0, keepIdle);
    ASSERT_GE(hostNet.connectionCount(), 48u);
    RunUntil(
        {host.get()}, [] { return false; }, hostNet.settings.normalLoadSeconds + 0.5, keepIdle);

    auto joiner = StartJoiner(port);
    vq::NetworkManager& joinerNet = vq::NetworkManager::Of(*joiner);
    const double joinSeconds = RunUntil(
        {host.get(), joiner.get()}, [&] { return joinerNet.clientReady(); }, 10.0, keepIdle);
    EXPECT_TRUE(joinerNet.clientReady());
    EXPECT_LT(joinSeconds, 2.0) << "the joiner waited this long at the door";
    EXPECT_TRUE(host->log().Contains(vq::LogLevel::Warning, "gave way at the door"));
    std::printf("idle flood from %d addresses x %d: the joiner was in after %.2f s (%d reopened)\n", flood.addresses,
                flood.perAddress, joinSeconds, reopened);
  }
}

TEST_F(HostDoor, AClientSendingMalformedMessagesIsCutOffAndTheHonestOneIsUntouched) {
  const std::uint16_t port = TestPort(1);
  auto host = MakeDevice("host", port, {});
  vq::NetworkManager& hostNet = vq::NetworkManager::Of(*host);
  {
    vq::Device::Scope scope(*host);
    ASSERT_TRUE(hostNet.StartHost());
  }
  vq::EnetLimits honestLimits;
  honestLimits.clientBindAddress = "127.0.0.3";
  auto honest = MakeDevice("honest", port, honestLimits);
  vq::NetworkManager& honestNet = vq::NetworkManager::Of(*honest);
  {
    vq::Device::Scope scope(*honest);
    ASSERT_TRUE(honestNet.StartClient(vq::NetAddress{"127.0.0.1", port}));
  }
  const std::vector<vq::Device*> devices{host.get(), honest.get()};
  RunUntil(
      devices, [&] { return honestNet.clientReady() && honestNet.spawnedCount() >= 4; }, 5.0);
  ASSERT_TRUE(honestNet.clientReady());

  RawPeer hostile("127.0.0.2", port);
  ASSERT_TRUE(hostile.valid());
  // Each packet: an unknown message id, then many more messages behind it.
  std::vector<std::uint8_t> junk;
  for (int i = 0; i < 2000; ++i) junk.insert(junk.end(), {200, 0, 0});
  const double cutAfter = RunUntil(
      devices, [&] { return hostile.closed(); }, 10.0,
      [&] {
        if (hostile.Pump() && hostile.connected())
          for (int i = 0; i < 4; ++i) hostile.Send(junk);
      });
  EXPECT_TRUE(hostile.closed()) << "the host kept the hostile connection for " << cutAfter << " s";
  EXPECT_TRUE(host->log().Contains(vq::LogLevel::Warning, "is cut off: it keeps sending malformed messages"));
  std::size_t linesAboutIt = 0;
  for (const auto& entry : host->log().entries())
    if (entry.text.find("unknown id 200") != std::string::npos) ++linesAboutIt;
  EXPECT_GT(linesAboutIt, 0u);
  EXPECT_LE(linesAboutIt, 40u) << "warnings about one connection are rate-limited";

  // The honest client is still in the match and its commands still reach the host.
  EXPECT_TRUE(honestNet.clientReady());
  vq::NetworkIdentity* own = nullptr;
  for (auto* identity : honest->FindComponents<vq::NetworkIdentity>())
    if (identity->isLocalPlayer()) own = identity;
  ASSERT_NE(own, nullptr);
  {
    vq::Device::Scope scope(*honest);
    own->gameObject().GetComponent<TestShoot>()->CmdSyncInput({0.5f, 0.25f});
  }
  vq::NetworkIdentity* onHost = hostNet.FindIdentity(own->netId());
  ASSERT_NE(onHost, nullptr);
  RunUntil(
      devices, [&] { return onHost->gameObject().GetComponent<TestShoot>()->syncInput.value().x == 0.5f; }, 3.0);
  EXPECT_EQ(onHost->gameObject().GetComponent<TestShoot>()->syncInput.value(), glm::vec2(0.5f, 0.25f));
}

}  // namespace
