// Hostile traffic against the built game host (`velquor --headless --host 4`), on
// loopback only, each attack bounded in count and time. Prints one figure per line:
//   - how long a real player takes to join while half-open connect packets flood the door
//   - whether a connected player survives garbage floods of rising rate, and the highest rate survived
//   - how long a real player takes to join while idle connections (complete, never ready)
//     fill the door, from 1, 16 and 64 addresses, reopened as fast as they are dropped
//   - warning lines the host writes per second under a flood of malformed messages, and
//     under a flood of well-formed commands its handlers refuse (a skin that does not
//     exist), and how soon that sender is cut off
//   - disconnects of players behind a lossy, slow link (20 % loss, 100 ms each way), and
//     how long a peer that goes silent takes to be noticed
// Usage: abuse_net path/to/velquor [--lossy-seconds N]   (or ABUSE_LOSSY_SECONDS=N)
// Run it inside the network jail: every address used is 127.0.0.x.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "LossyRelay.hpp"
#include "platform/device/Assets.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/PacketCompression.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/GameScene.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/PlayerSkin.hpp"
#include "BenchHelp.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using benchnet::Loopback;

// ---- The host under test: the built program, in a process of its own --------------

class HostProcess {
 public:
  HostProcess(const std::string& program, std::uint16_t port, const std::string& logPath, int players = 4)
      : logPath_(logPath) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const std::string portText = std::to_string(port);
    const std::string playersText = std::to_string(players);
    // Its preferences beside its log, never the user's; its probe and LAN answers on
    // this machine.
    const std::string dataDir = logPath + ".data";
    // Bounded even if this program dies: the host stops by itself after ten minutes and a half.
    std::vector<const char*> argv{
        program.c_str(),      "--headless", "--host",     playersText.c_str(), "--port",          portText.c_str(),
        "--seconds",          "630",        "--data-dir", dataDir.c_str(),     "--probe-address", "127.0.0.1",
        "--discovery-target", "127.0.0.1",  nullptr};
    if (posix_spawn(&pid_, program.c_str(), &files, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&files);
    const auto start = Clock::now();
    while (pid_ != 0 && Since(start) < 10.0 && Log().find("hosting a match") == std::string::npos)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~HostProcess() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool running() const { return pid_ != 0 && Log().find("hosting a match") != std::string::npos; }
  std::string Log() const {
    std::ifstream in(logPath_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Warning and error lines written so far.
  std::size_t WarningLines() const {
    std::ifstream in(logPath_);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("[warning]") != std::string::npos || line.find("[error]") != std::string::npos) ++n;
    return n;
  }

 private:
  std::string logPath_;
  pid_t pid_ = 0;
};

// ---- Real players: devices with the game's content, stepped in real time ------------

struct Player {
  std::unique_ptr<vq::Device> device;
  vq::NetworkManager* net = nullptr;
  int disconnects = 0;
  double lastHeard = 0.0;  // seconds since the run started, when bytes last came from the host
  double longestSilence = 0.0;
  std::uint64_t lastBytes = 0;
};

std::unique_ptr<Player> MakePlayer(const std::string& name, const char* bind) {
  auto p = std::make_unique<Player>();
  p->device = std::make_unique<vq::Device>(name);
  vq::Device& d = *p->device;
  d.log().SetEcho(false);
  vq::Device::Scope scope(d);
  d.Get<vq::PreferencesStore>().OpenInMemory();  // never the user's own preferences
  vq::Assets::Of(d).SetRoot(VELQUOR_SOURCE_DIR "/assets");
  velquor::RegisterGameContent(d);
  // The internet probe and the LAN search stay on this machine.
  velquor::NetworkOverrides& overrides = velquor::NetworkOverrides::Of(d);
  overrides.probeAddress = "127.0.0.1";
  overrides.discoveryTargets = std::vector<std::string>{"127.0.0.1"};
  d.scenes().Load(velquor::GameSceneLayout::kMenuSceneName);
  p->net = &vq::NetworkManager::Of(d);
  vq::EnetLimits limits;
  limits.clientBindAddress = bind;
  p->net->SetTransport(std::make_shared<vq::EnetTransport>("", limits));
  velquor::ConfigureGameSession(*p->net);
  p->net->settings.connectTimeout = 30.0f;
  // The figures are of the link itself: a drop counts and ends the player, so these
  // players do not come back after one as the game's do.
  p->net->settings.rejoinSeconds = 0.0f;
  Player* self = p.get();
  p->net->onClientDisconnect = [self] { ++self->disconnects; };
  return p;
}

bool Join(Player& p, std::uint16_t port) {
  vq::Device::Scope scope(*p.device);
  return p.net->StartClient(vq::NetAddress{"127.0.0.1", port});
}

// Steps every player at 60 frames a second until `done` or `seconds` pass; `each` runs per frame.
double StepPlayers(const std::vector<Player*>& players, double seconds, const std::function<bool()>& done = {},
                   const std::function<void()>& each = {}) {
  const auto start = Clock::now();
  long frame = 0;
  while (Since(start) < seconds && !(done && done())) {
    for (Player* p : players) {
      vq::Device::Scope scope(*p->device);
      // Players drive in circles, so the host has changes to send them every sync.
      if (velquor::JoystickInstance* sticks = velquor::JoystickInstance::Instance().get())
        if (velquor::Joystick* stick = sticks->leftJoystick.get()) {
          const float a = static_cast<float>(Since(start));
          stick->inputVector = glm::vec2(std::sin(a), std::cos(a));
        }
      p->device->Step(kFrame);
      const double now = Since(start);
      const std::uint64_t bytes = p->net->traffic().bytesReceived;
      if (bytes != p->lastBytes || !p->net->clientReady()) {
        if (p->net->clientReady() && p->lastHeard > 0.0)
          p->longestSilence = std::max(p->longestSilence, now - p->lastHeard);
        p->lastHeard = now;
        p->lastBytes = bytes;
      }
    }
    if (each) each();
    ++frame;
    std::this_thread::sleep_until(start + std::chrono::duration<double>(frame * static_cast<double>(kFrame)));
  }
  // A silence still going on at the end counts too.
  for (Player* p : players)
    if (p->net->clientReady() && p->lastHeard > 0.0)
      p->longestSilence = std::max(p->longestSilence, Since(start) - p->lastHeard);
  for (Player* p : players) p->lastHeard = 0.0;
  return Since(start);
}

void Leave(Player& p) {
  vq::Device::Scope scope(*p.device);
  p.net->StopClient();
}

// ---- Attackers ------------------------------------------------------------------

// Connect packets that never finish ENet's handshake, `perAddress` from each address,
// `rounds` times a second, on a thread of its own.
class HalfOpenFlood {
 public:
  HalfOpenFlood(std::vector<std::string> addresses, int perAddress, int rounds, std::uint16_t port)
      : thread_([=, this] {
          ENetAddress server{};
          enet_address_set_host_ip(&server, "127.0.0.1");
          server.port = port;
          const auto start = Clock::now();
          for (long round = 0; !stop_; ++round) {
            for (const std::string& a : addresses)
              for (int i = 0; i < perAddress; ++i) {
                ENetAddress local{};
                enet_address_set_host_ip(&local, a.c_str());
                ENetHost* h = enet_host_create(&local, 1, 1, 0, 0);
                if (!h) continue;
                enet_host_connect(h, &server, 1, vq::EnetTransport::kProtocolTag);
                enet_host_flush(h);
                enet_host_destroy(h);  // gone without a word: the host's answer is never acknowledged
                ++sent_;
              }
            std::this_thread::sleep_until(start + std::chrono::duration<double>((round + 1) / double(rounds)));
          }
        }) {}
  ~HalfOpenFlood() {
    stop_ = true;
    thread_.join();
  }
  long sent() const { return sent_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> sent_{0};
  std::thread thread_;
};

// Complete connections that never say Ready, `perAddress` from each address, held
// open (and opened again whenever the host drops one) on a thread of its own.
class IdleFlood {
 public:
  IdleFlood(std::vector<std::string> addresses, int perAddress, std::uint16_t port)
      : thread_([=, this] {
          struct Idle {
            std::string address;
            ENetHost* host = nullptr;
          };
          ENetAddress server{};
          enet_address_set_host_ip(&server, "127.0.0.1");
          server.port = port;
          std::vector<Idle> idle;
          for (const std::string& a : addresses)
            for (int i = 0; i < perAddress; ++i) idle.push_back({a});
          while (!stop_) {
            for (Idle& c : idle) {
              if (!c.host) {
                ENetAddress local{};
                enet_address_set_host_ip(&local, c.address.c_str());
                c.host = enet_host_create(&local, 1, 1, 0, 0);
                if (!c.host) continue;
                enet_host_connect(c.host, &server, 1, vq::EnetTransport::kProtocolTag);
                ++opened_;
              }
              ENetEvent e;
              bool closed = false;
              while (enet_host_service(c.host, &e, 0) > 0) {
                if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
              }
              if (closed) {
                enet_host_destroy(c.host);
                c.host = nullptr;
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          for (Idle& c : idle)
            if (c.host) enet_host_destroy(c.host);
        }) {}
  ~IdleFlood() {
    stop_ = true;
    thread_.join();
  }
  long opened() const { return opened_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> opened_{0};
  std::thread thread_;
};

// Garbage datagrams at `rate` a second from 127.0.0.20 and up, one sender thread per
// 200k a second, batched with sendmmsg.
class GarbageFlood {
 public:
  GarbageFlood(double rate, std::uint16_t port) {
    const int senders = std::max(1, static_cast<int>(std::ceil(rate / 200e3)));
    for (int i = 0; i < senders; ++i)
      threads_.emplace_back([=, this] { Send(rate / senders, "127.0.0." + std::to_string(20 + i), port); });
  }
  ~GarbageFlood() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  long sent() const { return sent_; }

 private:
  void Send(double rate, const std::string& fromIp, std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from = Loopback(fromIp.c_str(), 0);
    sockaddr_in to = Loopback("127.0.0.1", port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      if (fd >= 0) close(fd);
      return;
    }
    constexpr int kBatch = 64;
    std::mt19937 random(7);
    std::vector<std::array<std::uint8_t, 48>> payloads(kBatch);
    for (auto& p : payloads)
      for (auto& b : p) b = static_cast<std::uint8_t>(random());
    iovec io[kBatch];
    mmsghdr messages[kBatch];
    for (int i = 0; i < kBatch; ++i) {
      io[i] = {payloads[static_cast<std::size_t>(i)].data(), payloads[static_cast<std::size_t>(i)].size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &io[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const auto start = Clock::now();
    long mine = 0;
    while (!stop_) {
      if (static_cast<double>(mine) + kBatch > Since(start) * rate) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      const int n = sendmmsg(fd, messages, kBatch, 0);
      if (n > 0) {
        mine += n;
        sent_ += n;
      }
    }
    close(fd);
  }

  std::atomic<bool> stop_{false};
  std::atomic<long> sent_{0};
  std::vector<std::thread> threads_;
};

// A client speaking our protocol tag that sends 16 KB packets of tiny messages with an
// unknown id, as fast as the link takes them, and comes back whenever it is cut off.
class MalformedFlood {
 public:
  explicit MalformedFlood(std::uint16_t port)
      : thread_([=, this] {
          std::vector<std::uint8_t> junk;
          while (junk.size() + 3 <= 16 * 1024) junk.insert(junk.end(), {200, 0, 0});
          ENetAddress server{};
          enet_address_set_host_ip(&server, "127.0.0.1");
          server.port = port;
          while (!stop_) {
            ENetAddress local{};
            enet_address_set_host_ip(&local, "127.0.0.21");
            ENetHost* h = enet_host_create(&local, 1, 1, 0, 0);
            if (!h) return;
            ENetPeer* peer = enet_host_connect(h, &server, 1, vq::EnetTransport::kProtocolTag);
            // Compressed as the game's transport does, so the host reads the junk messages.
            vq::PacketCompressor compressor;
            std::vector<std::uint8_t> packet;
            bool connected = false, closed = false;
            const auto start = Clock::now();
            while (!stop_ && !closed && (connected || Since(start) < 3.0)) {
              ENetEvent e;
              while (enet_host_service(h, &e, 1) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
                if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
              }
              // Keep a few packets in flight; the rest would only queue up here.
              if (connected && !closed && peer->reliableDataInTransit < 256 * 1024)
                for (int i = 0; i < 8; ++i) {
                  compressor.Compress(junk, packet);
                  enet_peer_send(peer, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
                  ++packets_;
                }
            }
            ++connections_;
            enet_host_destroy(h);
          }
        }) {}
  ~MalformedFlood() {
    stop_ = true;
    thread_.join();
  }
  long packets() const { return packets_; }
  long connections() const { return connections_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> packets_{0};
  std::atomic<long> connections_{0};
  std::thread thread_;
};

// ---- The figures ----------------------------------------------------------------

struct Run {
  std::string program;
  std::uint16_t port;
  std::string logDir;
  int phase = 0;
  std::string NextLog() { return logDir + "/host" + std::to_string(++phase) + ".log"; }
};

// Three joins, one after another, while an attack runs; the worst and best times to be in the match.
// `settle`: seconds the attack runs before the first join.
void TimeJoins(std::uint16_t port, const std::string& label, const std::function<long()>& attackCount,
               double settle = 2.0) {
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  std::vector<double> times;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto p = MakePlayer("joiner", "127.0.0.1");
    if (!Join(*p, port)) break;
    const double t = StepPlayers({p.get()}, 20.0, [&] { return p->net->clientReady(); });
    times.push_back(p->net->clientReady() ? t : -1.0);
    Leave(*p);
    StepPlayers({p.get()}, 0.2);
  }
  std::sort(times.begin(), times.end());
  std::printf("join during %s (%ld attacking connections): ", label.c_str(), attackCount());
  if (!times.empty() && times.front() >= 0.0)
    std::printf("worst %.2f s, best %.2f s of %zu joins\n", times.back(), times.front(), times.size());
  else
    std::printf("a joiner was kept out for 20 s\n");
  std::fflush(stdout);
}

std::vector<std::string> Addresses(int first, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("127.0.0." + std::to_string(first + i));
  return out;
}

void JoinDuringHalfOpenFlood(Run& run, int addresses) {
  const std::uint16_t port = static_cast<std::uint16_t>(run.port + run.phase);
  HostProcess host(run.program, port, run.NextLog());
  if (!host.running()) {
    std::printf("join during a half-open flood: the host did not start\n");
    return;
  }
  HalfOpenFlood flood(Addresses(2, addresses), 4, 16, port);
  TimeJoins(port, fmt::format("a half-open flood from {} addresses x 4 connects, 16 rounds/s", addresses),
            [&] { return flood.sent(); });
}

// `first`: the flood's first source address (1 is the joiner's own, 127.0.0.1).
void JoinWhileIdleConnectionsWait(Run& run, int addresses, int perAddress, int hostPlayers = 4, int first = 2) {
  const std::uint16_t port = static_cast<std::uint16_t>(run.port + run.phase);
  HostProcess host(run.program, port, run.NextLog(), hostPlayers);
  if (!host.running()) {
    std::printf("join while idle connections wait: the host did not start\n");
    return;
  }
  IdleFlood flood(Addresses(first, addresses), perAddress, port);
  TimeJoins(
      port,
      fmt::format("idle connections (never ready) against --host {}, {} from {} address{}{} x {}, reopened when "
                  "dropped",
                  hostPlayers, addresses * perAddress, addresses, addresses == 1 ? "" : "es",
                  first == 1 ? " (the joiner's own)" : "", perAddress),
      [&] { return flood.opened(); }, 8.0);  // long enough for the host to drop them once
}

// A player whose own device sends, besides its play, a thousand well-formed commands a
// frame that the host's handlers refuse (a skin that does not exist): the lines the host
// writes for them, how soon the sender is cut off, and whether an honest player stays.
void RefusedCommandFlood(Run& run) {
  const std::uint16_t port = static_cast<std::uint16_t>(run.port + run.phase);
  HostProcess host(run.program, port, run.NextLog());
  auto honest = MakePlayer("honest", "127.0.0.1");
  auto forger = MakePlayer("forger", "127.0.0.3");
  if (!host.running() || !Join(*honest, port) || !Join(*forger, port)) {
    std::printf("refused-command flood: the host did not start\n");
    return;
  }
  StepPlayers({honest.get(), forger.get()}, 10.0,
              [&] { return honest->net->clientReady() && forger->net->clientReady(); });
  if (!forger->net->clientReady()) {
    std::printf("refused-command flood: the sender could not join\n");
    return;
  }
  const std::size_t before = host.WarningLines();
  long sent = 0;
  const double seconds = StepPlayers(
      {honest.get(), forger.get()}, 10.0, [&] { return !forger->net->clientReady(); },
      [&] {
        vq::Device::Scope scope(*forger->device);
        velquor::PlayerSkin* skin = nullptr;
        for (auto* s : forger->device->FindComponents<velquor::PlayerSkin>())
          if (s->isLocalPlayer()) skin = s;
        if (!skin || !forger->net->clientReady()) return;
        for (int i = 0; i < 1000; ++i) skin->CmdSyncSkin(99);
        sent += 1000;
      });
  StepPlayers({honest.get()}, 2.0);
  const std::size_t lines = host.WarningLines() - before;
  std::printf(
      "refused-command flood (%ld commands the handlers refuse, 1000 a frame): %zu warning lines from the host, the "
      "sender %s after %.2f s; honest player %s\n",
      sent, lines, forger->net->clientReady() ? "still connected" : "cut off", seconds,
      honest->net->clientReady() ? "stayed connected" : "was dropped");
  Leave(*honest);
  Leave(*forger);
}

void GarbageFloods(Run& run) {
  const std::uint16_t port = static_cast<std::uint16_t>(run.port + run.phase);
  HostProcess host(run.program, port, run.NextLog());
  auto p = MakePlayer("player", "127.0.0.1");
  if (!host.running() || !Join(*p, port) ||
      (StepPlayers({p.get()}, 10.0, [&] { return p->net->clientReady(); }), !p->net->clientReady())) {
    std::printf("garbage floods: the player could not join\n");
    return;
  }
  double highest = 0.0;
  for (double rate : {50e3, 100e3, 200e3, 400e3, 800e3, 1600e3}) {
    p->longestSilence = 0.0;
    std::unique_ptr<GarbageFlood> flood = std::make_unique<GarbageFlood>(rate, port);
    StepPlayers({p.get()}, 10.0, [&] { return !p->net->clientReady(); });
    const long sent = flood->sent();
    flood.reset();
    const double achieved = static_cast<double>(sent) / 10.0;
    const bool survived = p->net->clientReady() && p->longestSilence < 1.0;
    std::printf(
        "garbage flood %.0fk datagrams/s for 10 s (%.0fk/s sent): player %s, longest silence from the host %.0f ms\n",
        rate / 1000.0, sent / 10000.0,
        survived ? "stayed connected" : (p->net->clientReady() ? "fell behind" : "was dropped"),
        p->longestSilence * 1000.0);
    std::fflush(stdout);
    if (!survived) break;
    highest = std::max(highest, achieved);
    StepPlayers({p.get()}, 1.0);
  }
  std::printf("highest garbage rate survived: %.0fk datagrams/s\n", highest / 1000.0);
  Leave(*p);
}

void MalformedMessages(Run& run) {
  const std::uint16_t port = static_cast<std::uint16_t>(run.port + run.phase);
  HostProcess host(run.program, port, run.NextLog());
  auto p = MakePlayer("player", "127.0.0.1");
  if (!host.running() || !Join(*p, port)) {
    std::printf("malformed-message flood: the host did not start\n");
    return;
  }
  StepPlayers({p.get()}, 10.0, [&] { return p->net->clientReady(); });
  const std::size_t before = host.WarningLines();
  const auto start = Clock::now();
  long packets = 0, connections = 0;
  {
    MalformedFlood flood(port);
    StepPlayers({p.get()}, 10.0);
    packets = flood.packets();
    connections = flood.connections();
  }
  const double seconds = Since(start);
  StepPlayers({p.get()}, 0.5);
  const std::size_t lines = host.WarningLines() - before;
  std::printf(
      "malformed-message flood (%ld packets of 16 KB, %ld connections): %.1f warning lines/s written by the host; "
      "player %s\n",
      packets, connections, static_cast<double>(lines) / seconds,
      p->net->clientReady() ? "stayed connected" : "was dropped");
  Leave(*p);
}

void LossyLink(Run& run, double seconds) {
  const std::uint16_t port = static_cast<std::uint16_t>(run.port + run.phase);
  HostProcess host(run.program, port, run.NextLog());
  if (!host.running()) {
    std::printf("lossy link: the host did not start\n");
    return;
  }
  const std::uint16_t relayPort = static_cast<std::uint16_t>(port + 500);
  benchnet::RelaySetup setup;
  setup.listenPort = relayPort;
  setup.hostPort = port;
  setup.faults = {.loss = 0.20, .delay = 0.100};
  setup.seed = 11;
  benchnet::LossyRelay relay(setup);
  // Every remote seat of the host's match for four: more would be turned away by the
  // join check, and their refusals counted as drops.
  constexpr int kPlayers = 3;
  std::vector<std::unique_ptr<Player>> players;
  std::vector<Player*> all;
  for (int i = 0; i < kPlayers; ++i) {
    players.push_back(MakePlayer("player" + std::to_string(i), "127.0.0.1"));
    all.push_back(players.back().get());
    Join(*players.back(), relayPort);
    StepPlayers(all, 0.5);  // one at a time, so relay slot i is player i
  }
  StepPlayers(all, 30.0,
              [&] { return std::all_of(all.begin(), all.end(), [](Player* p) { return p->net->clientReady(); }); });
  int joined = 0;
  for (Player* p : all) joined += p->net->clientReady() ? 1 : 0;
  StepPlayers(all, seconds);
  int disconnects = 0;
  for (Player* p : all) disconnects += p->disconnects;
  double silence = 0.0;
  for (Player* p : all) silence = std::max(silence, p->longestSilence);
  std::printf(
      "lossy link (20%% loss and 100 ms each way, %d of %d players joined): %d disconnects in %.0f s, longest "
      "silence from the host %.2f s\n",
      joined, kPlayers, disconnects, seconds, silence);
  // One player's link goes dead: how long until its side gives up on the host.
  const auto alive = std::find_if(all.begin(), all.end(), [](Player* p) { return p->net->clientReady(); });
  if (alive != all.end()) {
    Player* silent = *alive;
    relay.Silence(static_cast<int>(alive - all.begin()));
    const double noticed = StepPlayers(all, 30.0, [&] { return !silent->net->clientActive(); });
    if (!silent->net->clientActive())
      std::printf("a peer that goes silent is noticed after %.1f s\n", noticed);
    else
      std::printf("a peer that goes silent was not noticed within 30 s\n");
  }
  for (Player* p : all) Leave(*p);
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: abuse_net path/to/velquor [--lossy-seconds N]\n"
    "Hostile traffic against the built host (velquor --headless --host 4, or 2) on 127.0.0.x:\n"
    "how long a player takes to join under a connect flood and among idle connections that\n"
    "fill the door, whether a player survives garbage floods of rising rate, the host's\n"
    "warning lines under malformed messages and under commands its handlers refuse, and\n"
    "disconnects behind a lossy, slow link. Environment: ABUSE_LOSSY_SECONDS (default 60).\n"
    "Run it inside the network jail (make abuse).\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/velquor [--lossy-seconds N]\n", argv[0]);
    return 2;
  }
  double lossySeconds = 60.0;
  if (const char* env = std::getenv("ABUSE_LOSSY_SECONDS")) lossySeconds = std::atof(env);
  for (int i = 2; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--lossy-seconds") lossySeconds = std::atof(argv[i + 1]);
  lossySeconds = std::clamp(lossySeconds, 1.0, 900.0);
  signal(SIGPIPE, SIG_IGN);
  if (enet_initialize() != 0) return 1;
  // Kept after the run for its logs, in the system's temporary folder (TMPDIR).
  std::string dir = (std::filesystem::temp_directory_path() / "velquor-abuse-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  Run run{argv[1], static_cast<std::uint16_t>(21000 + getpid() % 20000), dir};
  std::printf("host under test: %s (logs in %s)\n", argv[1], dir.c_str());
  std::fflush(stdout);
  JoinDuringHalfOpenFlood(run, 2);
  JoinDuringHalfOpenFlood(run, 3);
  JoinWhileIdleConnectionsWait(run, 3, 4);
  // Every one of the game's 64 transport slots held by connections that never say Ready.
  JoinWhileIdleConnectionsWait(run, 16, 4);
  JoinWhileIdleConnectionsWait(run, 16, 4, 2);
  JoinWhileIdleConnectionsWait(run, 64, 1, 2);
  JoinWhileIdleConnectionsWait(run, 1, 64, 2);
  JoinWhileIdleConnectionsWait(run, 1, 64, 2, 1);
  JoinDuringHalfOpenFlood(run, 8);
  // Sixteen addresses can hold every one of the game's 64 transport slots (four each),
  // and more outnumber them: past what the per-address cap protects, the oldest
  // handshake gives way to a newer one.
  JoinDuringHalfOpenFlood(run, 16);
  JoinDuringHalfOpenFlood(run, 32);
  std::fflush(stdout);
  GarbageFloods(run);
  std::fflush(stdout);
  MalformedMessages(run);
  std::fflush(stdout);
  RefusedCommandFlood(run);
  std::fflush(stdout);
  LossyLink(run, lossySeconds);
  enet_deinitialize();
  return 0;
}
