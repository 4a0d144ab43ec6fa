// Network benchmark. For N replicated objects whose state changes every frame, sent
// at a 0.1 s sync interval to 3 clients: bytes per client per second on the wire and
// for the bare behaviour blocks, and their ratio (the cost of our framing, and over
// ENet also of ENet's headers, acknowledgements and the compression), both ways; over
// ENet the wire counts IP and UDP headers and the run keeps to real time (60 frames a
// second), as the transport paces its sends by the clock. Then how many commands per
// second the host decodes and applies, against calling the command bodies directly.
// bench_match measures a whole match the same way.
// Prints figures only. Run it inside the network jail (it opens loopback sockets).
#include <chrono>
#include <limits>
#include <cstdio>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Protocol.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/InMemoryNetwork.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "BenchHelp.hpp"

namespace {

using namespace vq;

// A pose-like block: vec3 + quat + float, all changing every frame.
class BenchMover : public NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "BenchMover"; }
  SyncVar<glm::vec3> position{*this, 0, "position"};
  SyncVar<glm::quat> rotation{*this, 1, "rotation"};
  SyncVar<float> health{*this, 2, "health"};

  void FixedUpdate() override {}
  void Update() override {
    if (!isServer()) return;
    const float t = static_cast<float>(device().clock().time()) + phase;
    position.Set({t, 0.0f, -t});
    rotation.Set(glm::quat(1.0f, 0.0f, t * 0.001f, 0.0f));
    health.Set(100.0f - t);
  }
  float phase = 0.0f;
};

class BenchDriver : public NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "BenchDriver"; }
  SyncVar<glm::vec2> syncInput{*this, 0, "syncInput"};
  void OnCmdSyncInput(glm::vec2 v) { syncInput.Set(v); }
  VQ_COMMAND(BenchDriver, CmdSyncInput);
};

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kClients = 3;

void Register(Device& d) {
  d.log().SetEchoInfo(false);
  d.templates().Register("Mover", [](GameObject& root) {
    root.AddComponent<NetworkIdentity>();
    root.AddComponent<BenchMover>();
  });
  d.templates().Register("Vehicle", [](GameObject& root) {
    root.AddComponent<NetworkIdentity>();
    root.AddComponent<BenchDriver>();
  });
  d.scenes().Register("Arena", [](Device&) {});
}

struct Figures {
  double wirePerClient = 0;     // bytes per client per second, host to client
  double payloadPerClient = 0;  // behaviour blocks alone
  double wireFromClient = 0;    // bytes per client per second, client to host
};
// IPv4 and UDP headers of one datagram, which the transports' counts leave out.
constexpr double kIpUdpHeaderBytes = 28.0;

// Host + 3 clients over `transports`; `objects` movers; measured over `seconds` of
// game time after every client has joined.
Figures RunReplication(int objects, double seconds, const std::vector<std::shared_ptr<Transport>>& transports,
                       const std::string& hostAddress, std::uint16_t port, InMemoryNetwork* memory) {
  std::vector<std::unique_ptr<Device>> devices;
  for (int i = 0; i <= kClients; ++i) {
    devices.push_back(std::make_unique<Device>(i == 0 ? "host" : "client" + std::to_string(i)));
    Device& d = *devices.back();
    Device::Scope scope(d);
    Register(d);
    auto& net = NetworkManager::Of(d);
    net.SetTransport(transports[static_cast<std::size_t>(i)]);
    net.settings.onlineScene = "Arena";
    net.settings.playerTemplate = "Vehicle";
    net.settings.port = port;
  }
  auto step = [&] {
    if (memory) memory->Advance(kFrame);
    for (auto& d : devices) d->Step(kFrame);
  };
  Device& host = *devices[0];
  {
    Device::Scope scope(host);
    NetworkManager::Of(host).StartHost();
    for (int i = 0; i < objects; ++i)
      NetworkManager::Of(host).SpawnFromTemplate("Mover", {}, {1, 0, 0, 0})->GetComponent<BenchMover>()->phase =
          static_cast<float>(i);
  }
  for (int i = 1; i <= kClients; ++i) {
    Device::Scope scope(*devices[static_cast<std::size_t>(i)]);
    NetworkManager::Of(*devices[static_cast<std::size_t>(i)]).StartClient(hostAddress + ":" + std::to_string(port));
  }
  for (int f = 0; f < 600; ++f) {
    bool all = true;
    for (int i = 1; i <= kClients; ++i)
      all = all && NetworkManager::Of(*devices[static_cast<std::size_t>(i)]).spawnedCount() ==
                       static_cast<std::size_t>(objects + kClients + 1);
    if (all) break;
    step();
    if (!memory) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto& hostNet = NetworkManager::Of(host);
  const double header = memory ? 0.0 : kIpUdpHeaderBytes;
  auto wireOut = [&] {
    const TransportStats s = hostNet.transportStats();
    return static_cast<double>(s.bytesSent) + header * static_cast<double>(s.packetsSent);
  };
  auto wireIn = [&] {
    const TransportStats s = hostNet.transportStats();
    return static_cast<double>(s.bytesReceived) + header * static_cast<double>(s.packetsReceived);
  };
  const double wire0 = wireOut(), in0 = wireIn();
  const auto payload0 = hostNet.traffic().stateBytesSent;
  const int frames = static_cast<int>(seconds / kFrame);
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    step();
    if (!memory) std::this_thread::sleep_until(start + std::chrono::duration<double>((f + 1) * double{kFrame}));
  }
  Figures out;
  out.wirePerClient = (wireOut() - wire0) / kClients / seconds;
  out.wireFromClient = (wireIn() - in0) / kClients / seconds;
  out.payloadPerClient = static_cast<double>(hostNet.traffic().stateBytesSent - payload0) / kClients / seconds;
  for (std::size_t i = devices.size(); i-- > 0;) devices[i].reset();
  return out;
}

void ReplicationFigures() {
  std::printf("replication: objects changing every frame, sync interval 0.1 s, %d clients, 60 frames/s\n", kClients);
  std::printf("%-10s %8s %16s %16s %8s %16s\n", "transport", "objects", "wire B/s/client", "blocks B/s/client", "ratio",
              "from client B/s");
  for (int objects : {10, 50, 200}) {
    auto memory = InMemoryNetwork::Create();
    std::vector<std::shared_ptr<Transport>> transports;
    transports.push_back(memory->TransportFor("host"));
    for (int i = 1; i <= kClients; ++i) transports.push_back(memory->TransportFor("client" + std::to_string(i)));
    const Figures f = RunReplication(objects, 10.0, transports, "host", 7777, memory.get());
    std::printf("%-10s %8d %16.0f %16.0f %8.3f %16.0f\n", "in-memory", objects, f.wirePerClient, f.payloadPerClient,
                f.wirePerClient / f.payloadPerClient, f.wireFromClient);
  }
  for (int objects : {10, 50, 200}) {
    std::vector<std::shared_ptr<Transport>> transports;
    for (int i = 0; i <= kClients; ++i) transports.push_back(std::make_shared<EnetTransport>("127.0.0.1"));
    const auto port = static_cast<std::uint16_t>(30000 + objects);
    const Figures f = RunReplication(objects, 5.0, transports, "127.0.0.1", port, nullptr);
    std::printf("%-10s %8d %16.0f %16.0f %8.3f %16.0f\n", "enet", objects, f.wirePerClient, f.payloadPerClient,
                f.wirePerClient / f.payloadPerClient, f.wireFromClient);
  }
}

void CommandFigures() {
  auto memory = InMemoryNetwork::Create();
  Device host("host"), client("client");
  for (Device* d : {&host, &client}) {
    Device::Scope scope(*d);
    Register(*d);
    auto& net = NetworkManager::Of(*d);
    net.SetTransport(memory->TransportFor(d->name()));
    net.settings.onlineScene = "Arena";
    net.settings.playerTemplate = "Vehicle";
  }
  {
    Device::Scope scope(host);
    NetworkManager::Of(host).StartHost();
  }
  {
    Device::Scope scope(client);
    NetworkManager::Of(client).StartClient("host");
  }
  for (int f = 0; f < 20; ++f) {
    memory->Advance(kFrame);
    host.Step(kFrame);
    client.Step(kFrame);
  }
  auto& hostNet = NetworkManager::Of(host);
  ConnectionId remote = kNoConnection;
  for (ConnectionId c : hostNet.connections())
    if (c != kLocalConnection) remote = c;
  NetworkIdentity* vehicle = hostNet.playerOf(remote);
  if (!vehicle) {
    std::printf("commands: the client did not join\n");
    return;
  }
  auto* driver = vehicle->gameObject().GetComponent<BenchDriver>();
  // The decoder's speed is measured here, not the per-frame budget of a connection
  // (which would refuse all but the first 1024 of these in a frame).
  hostNet.settings.maxCommandsPerFrame = std::numeric_limits<int>::max();
  // One packet of commands as a client would send them, CmdSyncInput each.
  constexpr int kPerPacket = 4000;
  NetWriter packet;
  for (int i = 0; i < kPerPacket; ++i) {
    packet.WriteUInt8(static_cast<std::uint8_t>(MessageId::Command));
    packet.WriteUInt16(17);
    packet.WriteUInt32(vehicle->netId());
    packet.WriteUInt8(static_cast<std::uint8_t>(driver->behaviourIndex()));
    packet.WriteUInt32(RemoteCallRegistry::IdOf("BenchDriver", "CmdSyncInput"));
    packet.WriteVec2({static_cast<float>(i), 1.0f});
  }
  Device::Scope scope(host);
  using Clock = std::chrono::steady_clock;
  auto rate = [](auto&& fn, int perRound) {
    int rounds = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < 1.0) {
      fn();
      ++rounds;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return rounds * static_cast<double>(perRound) / elapsed;
  };
  const double viaNetwork = rate([&] { hostNet.ReceiveOnServer(remote, packet.bytes()); }, kPerPacket);
  const double direct = rate(
      [&] {
        for (int i = 0; i < kPerPacket; ++i) driver->OnCmdSyncInput({static_cast<float>(i), 1.0f});
      },
      kPerPacket);
  std::printf("commands: host applies %.0f CmdSyncInput/s from the wire; direct body calls %.0f/s; ratio %.2f\n",
              viaNetwork, direct, direct / viaNetwork);
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bench_net\n"
    "Replicated objects changing every frame, sent to 3 clients: bytes per client per second\n"
    "on the wire and for the bare behaviour blocks, and their ratio, in memory and over ENet\n"
    "on loopback (in real time); then commands decoded and applied per second on the host\n"
    "against calling their bodies directly. Run it inside the network jail.\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  Log::SetEchoDefault(true, false);
  ReplicationFigures();
  CommandFigures();
  return 0;
}
