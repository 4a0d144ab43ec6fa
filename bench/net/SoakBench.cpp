// Soak: a host and two clients of the real game, in one process over ENet on loopback,
// the clients behind a lossy UDP relay (20 % loss, 100 ms delay, 4 % of datagrams held
// back so they arrive out of order, 10 % duplicated) for SOAK_SECONDS (default 60),
// then 10 s of a clean link. Prints the messages each side sent and received (once the
// last ones in flight have arrived, so the two ends' counts can be set side by side),
// the
// objects whose copies on a client differ from the host's after the faults clear (every
// replicated variable but the smoothed poses and the heartbeat, naming the classes that
// differ), and the resident memory at start and end.
// Run through the network jail (`make soak MINUTES=N`).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "LossyRelay.hpp"
#include "MessageCount.hpp"
#include "core/MatchCapacity.hpp"
#include "core/SyncTransform.hpp"
#include "platform/device/Assets.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/GameScene.hpp"
#include "BenchHelp.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using benchnet::Loopback;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

std::unique_ptr<vq::Device> MakeDevice(const std::string& name, const char* bind) {
  auto d = std::make_unique<vq::Device>(name);
  d->log().SetEcho(false);
  vq::Device::Scope scope(*d);
  d->Get<vq::PreferencesStore>().OpenInMemory();  // never the user's own preferences
  vq::Assets::Of(*d).SetRoot(VELQUOR_SOURCE_DIR "/assets");
  velquor::RegisterGameContent(*d);
  // The internet probe and the LAN search stay on this machine.
  velquor::NetworkOverrides& overrides = velquor::NetworkOverrides::Of(*d);
  overrides.probeAddress = "127.0.0.1";
  overrides.discoveryTargets = std::vector<std::string>{"127.0.0.1"};
  d->scenes().Load(velquor::GameSceneLayout::kMenuSceneName);
  vq::EnetLimits limits;
  if (bind) limits.clientBindAddress = bind;
  vq::NetworkManager& net = vq::NetworkManager::Of(*d);
  net.SetTransport(std::make_shared<vq::EnetTransport>("127.0.0.1", limits));
  velquor::ConfigureGameSession(net);
  net.settings.connectTimeout = 30.0f;
  return d;
}

// Every replicated variable of the object but its smoothed pose and the host's
// heartbeat (each client's copy counts up on its own between beats).
std::string StateOf(vq::NetworkIdentity& identity) {
  std::vector<vq::NetworkBehaviour*> behaviours;
  identity.gameObject().GetComponents(behaviours);
  vq::NetWriter w;
  for (vq::NetworkBehaviour* b : behaviours)
    if (!dynamic_cast<velquor::SyncTransform*>(b) && b->networkClassName() != "LostConnection") b->Serialize(w, true);
  return std::string(w.bytes().begin(), w.bytes().end());
}

// The classes whose state differs between two copies of an object, for the report.
std::string DifferingClasses(vq::NetworkIdentity& a, vq::NetworkIdentity& b) {
  std::vector<vq::NetworkBehaviour*> left, right;
  a.gameObject().GetComponents(left);
  b.gameObject().GetComponents(right);
  std::string out;
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    vq::NetWriter l, r;
    left[i]->Serialize(l, true);
    right[i]->Serialize(r, true);
    if (!std::equal(l.bytes().begin(), l.bytes().end(), r.bytes().begin(), r.bytes().end()))
      out += std::string(" (") + std::string(left[i]->networkClassName()) + ")";
  }
  return out;
}

// Objects whose copy on `client` differs from the host's, and host objects it lacks.
int Desyncs(vq::Device& host, vq::Device& client, std::string& names) {
  int differing = 0;
  for (vq::NetworkIdentity* identity : host.FindComponents<vq::NetworkIdentity>()) {
    if (identity->netId() == 0) continue;
    vq::NetworkIdentity* copy = vq::NetworkManager::Of(client).FindIdentity(identity->netId());
    if (!copy || StateOf(*copy) != StateOf(*identity)) {
      ++differing;
      if (differing <= 3)
        names += " " + identity->gameObject().name() + (copy ? DifferingClasses(*identity, *copy) : " (missing)");
    }
  }
  return differing;
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: soak_net\n"
    "A host and two clients of the real game over ENet on loopback, the clients behind a\n"
    "lossy relay (20 % loss, 100 ms delay, reordering, duplicates), then 10 s of a clean\n"
    "link. Prints the messages each side sent and received, the objects whose copies differ\n"
    "from the host's once the faults clear, and the resident memory at start and end.\n"
    "Environment: SOAK_SECONDS (the lossy part, default 60). Run it inside the network jail\n"
    "(make soak MINUTES=N).\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  const char* env = std::getenv("SOAK_SECONDS");
  const double seconds = env ? std::atof(env) : 60.0;
  const std::uint16_t hostPort = 27920, relayPort = 27921;
  const long rssStart = ResidentKb();
  benchnet::RelaySetup setup;
  setup.listenPort = relayPort;
  setup.hostPort = hostPort;
  setup.faults = {.loss = 0.20, .delay = 0.100, .reorder = 0.04, .duplicate = 0.10};
  setup.firstUpstreamHost = 40;
  setup.maxPlayers = 8;
  setup.seed = 17;
  benchnet::LossyRelay relay(setup);
  std::vector<std::unique_ptr<vq::Device>> devices;
  devices.push_back(MakeDevice("host", nullptr));
  // The host's messages over the network, apart from its own client's.
  auto book = std::make_shared<benchnet::MessageBook>();
  {
    vq::NetworkManager& net = vq::NetworkManager::Of(*devices[0]);
    net.SetTransport(
        std::make_shared<benchnet::MessageCountingTransport>(std::make_shared<vq::EnetTransport>("127.0.0.1"), book));
  }
  devices.push_back(MakeDevice("client1", "127.0.0.2"));
  devices.push_back(MakeDevice("client2", "127.0.0.3"));
  {
    vq::Device::Scope scope(*devices[0]);
    vq::NetworkManager::Of(*devices[0]).settings.port = hostPort;
    // A match for every device here: the join check lets the clients in.
    velquor::MatchCapacity() = static_cast<int>(devices.size());
    if (!vq::NetworkManager::Of(*devices[0]).StartHost()) {
      std::puts("soak: the host did not start");
      return 1;
    }
  }
  for (std::size_t i = 1; i < devices.size(); ++i) {
    vq::Device::Scope scope(*devices[i]);
    vq::NetworkManager::Of(*devices[i]).StartClient(vq::NetAddress{"127.0.0.1", relayPort});
  }
  // Steps the devices from `first` to `end` at 60 frames a second of wall time, for
  // `forSeconds` or until `done`.
  auto step = [&](double forSeconds, std::size_t first, std::size_t end, const std::function<bool()>& done) {
    const auto start = Clock::now();
    long frame = 0;
    while (Since(start) < forSeconds && !done()) {
      for (std::size_t i = first; i < end; ++i) devices[i]->Step(1.0f / 60.0f);
      ++frame;
      const double due = static_cast<double>(frame) / 60.0;
      const double ahead = due - Since(start);
      if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }
  };
  const auto never = [] { return false; };
  step(seconds, 0, devices.size(), never);
  relay.faulty = false;
  step(10.0, 0, devices.size(), never);
  // The last messages in flight arrive: the host's counts are read and the clients
  // alone take what it sent last; then their counts are read and the host alone takes
  // what they sent last (a few seconds at most: retransmissions back off under loss).
  // Each message is then counted once at each end, but for the last few a side handed
  // its transport just before it stopped: a transport holds them for its next paced
  // send, which comes with that side's next frame.
  auto clientsCount = [&](bool received) {
    std::uint64_t n = 0;
    for (std::size_t i = 1; i < devices.size(); ++i) {
      const vq::NetworkManager::Traffic& t = vq::NetworkManager::Of(*devices[i]).traffic();
      n += received ? t.messagesReceived : t.messagesSent;
    }
    return n;
  };
  const std::uint64_t hostToClients = book->Total().sent;
  const std::uint64_t hostManagerSent = vq::NetworkManager::Of(*devices[0]).traffic().messagesSent;
  step(5.0, 1, devices.size(), [&] { return clientsCount(true) >= hostToClients; });
  const std::uint64_t clientsReceived = clientsCount(true), clientsSent = clientsCount(false);
  step(5.0, 0, 1, [&] { return book->Total().received >= clientsSent; });
  const std::uint64_t hostFromClients = book->Total().received;

  auto& host = vq::NetworkManager::Of(*devices[0]);
  std::printf("soak: %.0f s with 20 %% loss, 100 ms delay, 4 %% reordered, 10 %% duplicated, then 10 s clean\n",
              seconds);
  using ull = unsigned long long;
  std::printf(
      "soak: host: %llu messages sent to its clients over the network, %llu received from them, %zu connections\n",
      static_cast<ull>(hostToClients), static_cast<ull>(hostFromClients), host.connectionCount());
  // The host's network manager counts its own client's messages too (its commands to
  // itself and what it sends its own client), which never leave the process.
  std::printf("soak: host: %llu messages sent and %llu received in all, its own client's both ways included\n",
              static_cast<ull>(hostManagerSent), static_cast<ull>(host.traffic().messagesReceived));
  if (book->connections.size() > devices.size() - 1)
    std::printf(
        "soak: the host saw %zu connections: a client's link was taken up again, and its counts before "
        "that are gone from its side\n",
        book->connections.size());
  auto agreement = [](std::uint64_t sent, std::uint64_t received) {
    if (sent == received) return std::string("they agree");
    if (received < sent)
      return fmt::format("{} not arrived (the last ones, held for a paced send or lost)", sent - received);
    return fmt::format("{} more received than sent", received - sent);
  };
  std::printf("soak: host to clients: %llu sent, %llu received: %s\n", static_cast<ull>(hostToClients),
              static_cast<ull>(clientsReceived), agreement(hostToClients, clientsReceived).c_str());
  std::printf("soak: clients to host: %llu sent, %llu received: %s\n", static_cast<ull>(clientsSent),
              static_cast<ull>(hostFromClients), agreement(clientsSent, hostFromClients).c_str());
  int desynced = 0;
  for (std::size_t i = 1; i < devices.size(); ++i) {
    auto& net = vq::NetworkManager::Of(*devices[i]);
    std::string names;
    const int differing = Desyncs(*devices[0], *devices[i], names);
    desynced += differing;
    std::printf("soak: %s: %llu messages sent, %llu received, connected %s, %d objects differ from the host's%s\n",
                devices[i]->name().c_str(), static_cast<unsigned long long>(net.traffic().messagesSent),
                static_cast<unsigned long long>(net.traffic().messagesReceived), net.isPureClient() ? "yes" : "no",
                differing, names.c_str());
  }
  std::printf("soak: resident memory %ld kB at start, %ld kB at the end\n", rssStart, ResidentKb());
  // A figure, not a verdict: a value that changes every frame (a revive in progress)
  // is still in flight at the moment of comparison.
  std::printf("soak: %d objects differ in all\n", desynced);
  return 0;
}
