// Soak: a host and two clients of the real game, in one process over ENet on loopback,
// the clients behind a lossy UDP relay (20 % loss, 100 ms delay, 4 % of datagrams held
// back so they arrive out of order, 10 % duplicated) for SOAK_SECONDS (default 60),
// then 10 s of a clean link. Prints the messages each side sent and received, the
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
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/SyncTransform.hpp"
#include "platform/device/Assets.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/GameScene.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

sockaddr_in Loopback(const char* ip, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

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

// Forwards datagrams between players and the host with loss, delay, reordering and
// duplicates while `faulty`, and straight through (with the same delay) otherwise.
class LossyRelay {
 public:
  LossyRelay(std::uint16_t listenPort, std::uint16_t hostPort) {
    listen_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback("127.0.0.1", listenPort);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    host_ = Loopback("127.0.0.1", hostPort);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    thread_.join();
    close(listen_);
    for (auto& [key, up] : upstream_) close(up.fd);
  }
  std::atomic<bool> faulty{true};

 private:
  struct Upstream {
    int fd = -1;
    sockaddr_in player{};
  };
  struct Pending {
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
  };

  void Run() {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    const auto start = Clock::now();
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      std::vector<Upstream*> order;
      for (auto& [key, up] : upstream_) {
        fds.push_back({up.fd, POLLIN, 0});
        order.push_back(&up);
      }
      poll(fds.data(), fds.size(), 2);
      auto forward = [&](int fd, const sockaddr_in& to, std::size_t n) {
        const bool faults = faulty;
        if (faults && coin(random) < 0.20) return;
        double due = Since(start) + 0.100;
        if (faults && coin(random) < 0.04) due += 0.030;  // overtaken by later datagrams
        Pending p{fd, to, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(n))};
        if (faults && coin(random) < 0.10) queue_.emplace(due + 0.005, p);
        queue_.emplace(due, std::move(p));
      };
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            recvfrom(listen_, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n > 0) {
          const std::uint64_t key = (std::uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
          auto it = upstream_.find(key);
          if (it == upstream_.end() && upstream_.size() < 8) {
            Upstream up;
            up.player = from;
            up.fd = socket(AF_INET, SOCK_DGRAM, 0);
            const std::string ip = "127.0.0." + std::to_string(40 + upstream_.size());
            sockaddr_in local = Loopback(ip.c_str(), 0);
            bind(up.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            it = upstream_.emplace(key, up).first;
          }
          if (it != upstream_.end()) forward(it->second.fd, host_, static_cast<std::size_t>(n));
        }
      }
      for (std::size_t i = 0; i < order.size(); ++i)
        if (fds[i + 1].revents & POLLIN) {
          const ssize_t n = recv(order[i]->fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
          if (n > 0) forward(listen_, order[i]->player, static_cast<std::size_t>(n));
        }
      const double now = Since(start);
      while (!queue_.empty() && queue_.begin()->first <= now) {
        const Pending& p = queue_.begin()->second;
        sendto(p.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        queue_.erase(queue_.begin());
      }
    }
  }

  int listen_ = -1;
  sockaddr_in host_{};
  std::map<std::uint64_t, Upstream> upstream_;
  std::multimap<double, Pending> queue_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::unique_ptr<vq::Device> MakeDevice(const std::string& name, const char* bind) {
  auto d = std::make_unique<vq::Device>(name);
  d->log().SetEcho(false);
  vq::Device::Scope scope(*d);
  vq::Assets::Of(*d).SetRoot(VELQUOR_SOURCE_DIR "/assets");
  velquor::RegisterGameContent(*d);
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

int main() {
  const char* env = std::getenv("SOAK_SECONDS");
  const double seconds = env ? std::atof(env) : 60.0;
  const std::uint16_t hostPort = 27920, relayPort = 27921;
  const long rssStart = ResidentKb();
  LossyRelay relay(relayPort, hostPort);
  std::vector<std::unique_ptr<vq::Device>> devices;
  devices.push_back(MakeDevice("host", nullptr));
  devices.push_back(MakeDevice("client1", "127.0.0.2"));
  devices.push_back(MakeDevice("client2", "127.0.0.3"));
  {
    vq::Device::Scope scope(*devices[0]);
    vq::NetworkManager::Of(*devices[0]).settings.port = hostPort;
    if (!vq::NetworkManager::Of(*devices[0]).StartHost()) {
      std::puts("soak: the host did not start");
      return 1;
    }
  }
  for (std::size_t i = 1; i < devices.size(); ++i) {
    vq::Device::Scope scope(*devices[i]);
    vq::NetworkManager::Of(*devices[i]).StartClient(vq::NetAddress{"127.0.0.1", relayPort});
  }
  auto step = [&](double forSeconds) {
    const auto start = Clock::now();
    long frame = 0;
    while (Since(start) < forSeconds) {
      for (auto& d : devices) d->Step(1.0f / 60.0f);
      ++frame;
      const double due = static_cast<double>(frame) / 60.0;
      const double ahead = due - Since(start);
      if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }
  };
  step(seconds);
  relay.faulty = false;
  step(10.0);

  auto& host = vq::NetworkManager::Of(*devices[0]);
  std::printf("soak: %.0f s with 20 %% loss, 100 ms delay, 4 %% reordered, 10 %% duplicated, then 10 s clean\n",
              seconds);
  std::printf("soak: host: %llu messages sent, %llu received, %zu connections\n",
              static_cast<unsigned long long>(host.traffic().messagesSent),
              static_cast<unsigned long long>(host.traffic().messagesReceived), host.connectionCount());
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
