// A whole match under load: a seeded headless match of bot players (the host plays
// too) held at a count of living enemies and bullets in flight, run twice: on the
// in-memory network as fast as the machine goes, and over ENet on loopback in real
// time with the host in a process of its own. Prints one figure a line with its unit:
//   - host and client frame time (median, p95, p99), split into physics, navigation,
//     game behaviours, replication and the rest, beside the game's world stepped by
//     raw Bullet and raw DetourCrowd in the same run (RawMatchWorld.hpp: the same
//     bodies, rules, bullets' lifecycle and navigation queries at the same rates), and
//     the ratios of ours to raw;
//   - apart from the frame: what the bench itself spends around it, the bot's steering
//     and the load-keeping (MatchHold);
//   - C++ allocations per host frame;
//   - per client, bytes a second on the wire each way (IP and UDP headers counted),
//     datagrams a second, and our packets' bytes before the transport;
//   - the host process's peak and steady resident memory;
//   - the time from the host process's start to its first frame of the game scene, and
//     the built program's start to its first game frame (its `round started` line) and
//     to its exit, headless;
//   - each goal, met or above;
//   - with --sweep, the in-memory figures for 50, 100 and 200 enemies and 300 and 600
//     bullets, and how each grows.
// A figure that cannot be measured (a client's link lost or its counters reset during
// the measured span, a match that never started) fails the run with a line saying so.
// Flags: --players N (4) --enemies N (100) --bullets N (300) --seconds S (10)
//        --warmup S (4) --seed N (1) --transport memory|enet|both (both) --sweep
//        --log (echo the devices' warnings)
// Run it inside the network jail: the ENet run opens loopback sockets only.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "BotDriver.hpp"
#include "EnemyAim.hpp"
#include "core/PlayerList.hpp"
#include "enemies/EnemyAI.hpp"
#include "match/FrameSamples.hpp"
#include "match/MatchHold.hpp"
#include "match/ProcessMemory.hpp"
#include "match/RawMatchWorld.hpp"
#include "platform/device/ProcessFolder.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkManager.hpp"
#include "scenes/GameScene.hpp"
#include "support/CapturingTransport.hpp"
#include "support/GameTestbed.hpp"
#include "support/alloc/AllocationCount.hpp"
#include "vehicle/Player.hpp"

namespace {

using namespace vqbench;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
// IPv4 and UDP headers of one datagram: what the transports' counts leave out.
constexpr double kIpUdpHeaderBytes = 28.0;

// The goals of a match of 100 enemies, 300 bullets and 4 players over ENet.
constexpr double kGoalRatio = 1.2;                     // whole host frame / raw physics+navigation
constexpr double kGoalFrameMs = 0.10 * 1000.0 / 60.0;  // a tenth of a 60 Hz frame
constexpr double kGoalAllocations = 5.0;               // per host frame in combat
constexpr double kGoalToClientKbits = 110.0;           // per client, with headers
constexpr double kGoalToHostKbits = 40.0;              // per client, with headers
constexpr double kGoalStartMs = 60.0;                  // headless start to first game frame
constexpr double kGoalRssMb = 64.0;                    // the host process

struct Options {
  int players = 4;
  MatchLoad load;
  double seconds = 10.0;
  double warmup = 4.0;
  unsigned seed = 1;
  bool memory = true;
  bool enet = true;
  bool sweep = false;
  bool log = false;  // the devices' warnings (a full audio mixer, a full crowd) echoed
};

Options gOptions;

// The devices' own warning lines drown the figures; --log shows them.
void Quiet(vq::Device& d) {
  if (!gOptions.log) d.log().SetEcho(false);
}

double Kbits(double bytes, double seconds) { return bytes * 8.0 / 1000.0 / seconds; }
double SecondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Steer(vq::Device& d, velquor::app::BotDriver& bot) {
  vq::Device::Scope scope(d);
  velquor::app::HoldSticks(d, bot.Steer(velquor::app::ViewOf(d), d.clock().time()));
}

bool AllJoined(vq::Device& d) {
  vq::Device::Scope scope(d);
  const velquor::PlayerList* roster = velquor::PlayerList::Instance().get();
  return roster && roster->allPlayersJoined.value();
}

int BulletsOn(vq::Device& d) {
  int count = 0;
  d.VisitComponents<velquor::Bullet>([&](const velquor::Bullet& b) {
    count += b.ended() ? 0 : 1;
    return true;
  });
  return count;
}

int LivingEnemiesOn(vq::Device& d) {
  vq::Device::Scope scope(d);
  return velquor::app::LivingEnemies(d);
}

// The host's frame in the measured span, apart (never inlined), so a profiler can take
// it alone: valgrind --tool=callgrind --toggle-collect='*StepHost*' bench_match
// --transport memory (and '*StepRaw*' for the raw world's frames of the same span).
// With VELQUOR_ALLOC_TRACE=N, a measured frame (`measured`) prints where its first N
// allocations come from; the warm-up's, which fill the recycled memory, are left out.
[[gnu::noinline]] void StepHost(vq::Device& host, float dt, std::vector<double>& allocations, bool measured) {
  std::optional<vqtest::AllocationTrace> trace;
  if (measured) trace.emplace();
  const long before = vqtest::AllocationCount();
  host.Step(dt);
  allocations.push_back(static_cast<double>(vqtest::AllocationCount() - before));
}

// The raw world's frame, apart in the same way ('*StepRaw*').
[[gnu::noinline]] RawMatchWorld::Times StepRaw(RawMatchWorld& world, float dt) { return world.Frame(dt); }

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// ----------------------------------------------------------------- the raw world

// The host's match as the raw world mirrors it, read after each frame outside the
// timing: the vehicles in roster order, every enemy object (rising, alive, dying) and
// the bullets made since the last look. `dynamic` counts the enemies whose bodies meet
// what they touch; `newBullets` counts the bullets made.
GameFacts FactsOf(vq::Device& host, std::uint64_t firstHeldBullet, int& dynamic, std::uint64_t& newestBullet,
                  long& newBullets) {
  vq::Device::Scope scope(host);
  GameFacts facts;
  if (const velquor::PlayerList* roster = velquor::PlayerList::Instance().get())
    for (const auto& p : roster->players)
      if (const velquor::Player* player = p.get()) facts.vehicles.push_back(player->transform().position());
  dynamic = 0;
  host.VisitComponents<velquor::EnemyAI>([&](const velquor::EnemyAI& e) {
    facts.enemies.push_back({e.gameObject().id(), static_cast<int>(e.enemyType), e.transform().position(),
                             e.defaultSpeed, e.initialized, e.isDead});
    const vq::Rigidbody* body = e.rb.get();
    dynamic += body && !body->isKinematic() && body->isActiveAndEnabled() ? 1 : 0;
    return true;
  });
  // Bullets are made with rising object ids: the ones above the newest seen are new.
  std::uint64_t newest = newestBullet;
  host.VisitComponents<velquor::Bullet>([&](const velquor::Bullet& b) {
    const std::uint64_t id = b.gameObject().id();
    if (id <= newestBullet || b.ended()) return true;
    // At the first look every bullet counts as made before (outside the timing).
    const bool inFrame = newestBullet > 0 && (firstHeldBullet == 0 || id < firstHeldBullet);
    facts.newBullets.push_back({b.transform().position(), b.direction, inFrame});
    newest = std::max(newest, id);
    ++newBullets;
    return true;
  });
  newestBullet = newest;
  return facts;
}

// The game's world on raw Bullet and raw DetourCrowd beside the host, and how alike
// the two worlds stay.
class RawBaseline {
 public:
  explicit RawBaseline(vq::Device& host)
      : host_(host), world_(host.Get<vq::NavWorld>(), host.clock().fixedDeltaTime()) {}
  bool ready() const { return world_.ready(); }
  // Mirrors the host's last frame (untimed), then steps a frame of `dt`;
  // `firstHeldBullet` is the first bullet the load-keeping made after the host's frame.
  RawFrame Frame(float dt, std::uint64_t firstHeldBullet) {
    int dynamic = 0;
    world_.Mirror(FactsOf(host_, firstHeldBullet, dynamic, newestBullet_, hostBullets_));
    const RawMatchWorld::Times t = StepRaw(world_, dt);
    if (frames_++ == 0) firstBullets_ = hostBullets_;
    hostDynamic_ += dynamic;
    rawDynamic_ += world_.dynamicEnemies();
    rawAgents_ += world_.agents();
    rawFlying_ += world_.bulletsInFlight();
    return {t.physics, t.navigation};
  }
  void Print(const char* who) const {
    if (frames_ == 0) return;
    const double n = static_cast<double>(frames_);
    std::printf("%s enemy bodies meeting what they touch mean %.1f (raw world %.1f)\n", who, hostDynamic_ / n,
                rawDynamic_ / n);
    std::printf("%s raw world enemy agents mean %.1f\n", who, rawAgents_ / n);
    std::printf("%s raw world bullets in flight mean %.1f\n", who, rawFlying_ / n);
    const double seconds = n / 60.0;
    std::printf("%s bullets made a second %.1f (raw world: ended %.1f)\n", who,
                static_cast<double>(hostBullets_ - firstBullets_) / seconds,
                static_cast<double>(world_.bulletsEnded()) / seconds);
  }

 private:
  vq::Device& host_;
  RawMatchWorld world_;
  long frames_ = 0;
  double hostDynamic_ = 0, rawDynamic_ = 0, rawAgents_ = 0, rawFlying_ = 0;
  std::uint64_t newestBullet_ = 0;
  long hostBullets_ = 0, firstBullets_ = 0;
};

// ----------------------------------------------------------------- traffic

struct Direction {
  double wireBytes = 0;  // with the transport's headers and IP/UDP
  double datagrams = 0;
  double packetBytes = 0;  // our packets as handed to the transport
  double resent = 0;       // packets the sending end's transport sent again (when it counts them)
};
struct ClientTraffic {
  Direction toClient, toHost;
};

// One device's transport and packet counts, to take differences over a span.
struct TrafficMark {
  vq::TransportStats wire;
  vq::NetworkManager::Traffic packets;
  static TrafficMark Of(vq::Device& d) {
    vq::NetworkManager& net = vq::NetworkManager::Of(d);
    return {net.transportStats(), net.traffic()};
  }
};

// The traffic between two marks; none when a count went back (a new link, counting
// from zero again), since the span then has no figure.
std::optional<ClientTraffic> Between(const TrafficMark& a, const TrafficMark& b, bool countIpUdp) {
  const bool forward = b.wire.packetsReceived >= a.wire.packetsReceived &&
                       b.wire.bytesReceived >= a.wire.bytesReceived && b.wire.packetsSent >= a.wire.packetsSent &&
                       b.wire.bytesSent >= a.wire.bytesSent && b.packets.bytesReceived >= a.packets.bytesReceived &&
                       b.packets.bytesSent >= a.packets.bytesSent && b.wire.packetsResent >= a.wire.packetsResent;
  if (!forward) return std::nullopt;
  const double header = countIpUdp ? kIpUdpHeaderBytes : 0.0;
  ClientTraffic t;
  t.toClient.datagrams = static_cast<double>(b.wire.packetsReceived - a.wire.packetsReceived);
  t.toClient.wireBytes =
      static_cast<double>(b.wire.bytesReceived - a.wire.bytesReceived) + header * t.toClient.datagrams;
  t.toClient.packetBytes = static_cast<double>(b.packets.bytesReceived - a.packets.bytesReceived);
  t.toHost.datagrams = static_cast<double>(b.wire.packetsSent - a.wire.packetsSent);
  t.toHost.wireBytes = static_cast<double>(b.wire.bytesSent - a.wire.bytesSent) + header * t.toHost.datagrams;
  t.toHost.packetBytes = static_cast<double>(b.packets.bytesSent - a.packets.bytesSent);
  t.toHost.resent = static_cast<double>(b.wire.packetsResent - a.wire.packetsResent);
  return t;
}

// A pure client's link through the measured span: it must stay in the match on the
// link it started with, or its traffic figures mean nothing.
class LinkWatch {
 public:
  void Start(vq::Device& d) {
    start_ = TrafficMark::Of(d);
    watching_ = true;
    Check(d);
  }
  void Check(vq::Device& d) {
    if (!watching_ || lost_) return;
    const vq::NetworkManager& net = vq::NetworkManager::Of(d);
    if (net.mode() != vq::NetworkManager::Mode::Client || net.rejoinState() != vq::NetworkManager::RejoinState::None)
      lost_ = true;
  }
  // The span's traffic, or none (with a line naming the client) when it cannot be told.
  std::optional<ClientTraffic> Traffic(vq::Device& d, const char* run, bool countIpUdp) {
    Check(d);
    std::optional<ClientTraffic> t;
    if (!lost_) t = Between(start_, TrafficMark::Of(d), countIpUdp);
    if (!t)
      std::printf("%s %s: the link %s during the measured span: its traffic cannot be measured\n", run,
                  d.name().c_str(), lost_ ? "was lost or taken up again" : "counters went back");
    return t;
  }

 private:
  TrafficMark start_;
  bool watching_ = false, lost_ = false;
};

void PrintTraffic(const char* run, int client, const ClientTraffic& t, double seconds, bool wire) {
  auto line = [&](const char* way, const Direction& d) {
    if (wire) {
      std::printf("%s client%d %s wire %.1f kbit/s\n", run, client, way, Kbits(d.wireBytes, seconds));
      std::printf("%s client%d %s datagrams %.1f /s\n", run, client, way, d.datagrams / seconds);
      if (&d == &t.toHost) std::printf("%s client%d %s resent %.1f /s\n", run, client, way, d.resent / seconds);
    }
    std::printf("%s client%d %s payload %.1f kbit/s\n", run, client, way, Kbits(d.packetBytes, seconds));
  };
  line("host-to-client", t.toClient);
  line("client-to-host", t.toHost);
}

// ----------------------------------------------------------------- goals

// One goal a line: "goal <what>: met (<figure>)", or "above" with what it would take.
void PrintGoal(const std::string& what, bool met, const std::string& figure, const std::string& lever = {}) {
  std::printf("goal %s: %s (%s)%s%s\n", what.c_str(), met ? "met" : "above", figure.c_str(),
              met || lever.empty() ? "" : "; ", met ? "" : lever.c_str());
}

// The host's figures that the goals read, handed from the host's process to this one.
struct HostFigures {
  double frameMs = 0, rawMs = 0, allocationsMean = 0, allocationsMedian = 0, firstFrameMs = 0, peakMb = 0;
  double behavioursMs = 0, replicationMs = 0, otherMs = 0, physicsMs = 0, navigationMs = 0, crowdStepMs = 0;
};

void PrintHostGoals(const HostFigures& h) {
  const double ratio = h.rawMs > 0 ? h.frameMs / h.rawMs : 0.0;
  PrintGoal("whole host frame <= 1.2x raw physics+navigation (ENet)", ratio <= kGoalRatio,
            fmt::format("{:.2f}x: {:.3f} ms against {:.3f} ms; the crowd step, {:.3f} ms, runs beside the frame on its "
                        "own thread",
                        ratio, h.frameMs, h.rawMs, h.crowdStepMs),
            fmt::format("it would take {:.3f} ms less of the frame (physics {:.3f}, navigation {:.3f}, behaviours "
                        "{:.3f}, replication {:.3f}, the rest {:.3f} ms now)",
                        h.frameMs - kGoalRatio * h.rawMs, h.physicsMs, h.navigationMs, h.behavioursMs, h.replicationMs,
                        h.otherMs));
  PrintGoal("host frame <= 10 % of 16.67 ms (ENet)", h.frameMs <= kGoalFrameMs,
            fmt::format("{:.3f} ms, {:.1f} %; with the crowd step beside it {:.3f} ms of work", h.frameMs,
                        h.frameMs / (1000.0 / 60.0) * 100.0, h.frameMs + h.crowdStepMs),
            fmt::format("it would take {:.3f} ms less", h.frameMs - kGoalFrameMs));
  PrintGoal("allocations per host frame in combat <= 5 (ENet)", h.allocationsMean <= kGoalAllocations,
            fmt::format("mean {:.1f}, median {:.0f}", h.allocationsMean, h.allocationsMedian));
  PrintGoal("host RSS <= 64 MB", h.peakMb <= kGoalRssMb, fmt::format("peak {:.1f} MB", h.peakMb));
}

// ----------------------------------------------------------------- in memory

// Where one client's download goes, from the host's messages: bytes by message kind,
// the updates by the template of the object they are for, and the blocks in them by
// template and behaviour class.
void PrintBreakdown(vq::Device& host, const vqtest::CaptureLog& log, double seconds, int clients) {
  std::map<std::string, double> byKind, updatesByTemplate, blocksByClass;
  vq::NetworkManager& net = vq::NetworkManager::Of(host);
  for (const vqtest::CapturedMessage& m : log.messages) {
    if (!m.fromHost) continue;
    const double bytes = static_cast<double>(m.bytes.size()) / clients;
    byKind[vq::MessageName(m.id)] += bytes;
    if (m.id != static_cast<std::uint8_t>(vq::MessageId::Update) || m.bytes.size() < 8) continue;
    const std::uint32_t netId = m.bytes[3] | (m.bytes[4] << 8) | (m.bytes[5] << 16) | (std::uint32_t{m.bytes[6]} << 24);
    const vq::NetworkIdentity* identity = net.FindIdentity(netId);
    const std::string name =
        identity ? (identity->templateName().empty() ? "(scene)" : identity->templateName()) : std::string("(gone)");
    updatesByTemplate[name] += bytes;
    // count x (u8 behaviour index, u16 length, delta block)
    for (std::size_t at = 8, n = 0; n < m.bytes[7] && at + 3 <= m.bytes.size(); ++n) {
      const std::size_t length = m.bytes[at + 1] | (m.bytes[at + 2] << 8);
      const vq::NetworkBehaviour* b = identity ? identity->behaviour(m.bytes[at]) : nullptr;
      blocksByClass[name + "." + (b ? std::string(b->networkClassName()) : "?")] +=
          static_cast<double>(3 + length) / clients;
      at += 3 + length;
    }
  }
  for (const auto& [kind, bytes] : byKind)
    std::printf("in-memory host-to-client %s messages %.1f kbit/s\n", kind.c_str(), Kbits(bytes, seconds));
  for (const auto& [name, bytes] : updatesByTemplate)
    std::printf("in-memory host-to-client updates of %s %.1f kbit/s\n", name.c_str(), Kbits(bytes, seconds));
  for (const auto& [name, bytes] : blocksByClass)
    std::printf("in-memory host-to-client blocks of %s %.1f kbit/s\n", name.c_str(), Kbits(bytes, seconds));
}

struct MemoryResult {
  bool ran = false;
  double hostFrameMs = 0, clientFrameMs = 0, toClientKbits = 0, toHostKbits = 0, meanEnemies = 0;
};

MemoryResult RunInMemory(const Options& o, bool print) {
  MemoryResult result;
  vqtest::NetTestbedOptions options = vqtest::GameTestbedOptions(o.players - 1);
  options.seed = o.seed;
  vqtest::NetTestbed bed(options);
  for (const auto& d : bed.devices()) Quiet(*d);
  vqtest::SetCapacity(bed, o.players);
  // The host's messages are kept while measuring, to say where the download goes.
  auto captured = std::make_shared<vqtest::CaptureLog>();
  captured->enabled = false;
  vq::NetworkManager::Of(bed.host())
      .SetTransport(std::make_shared<vqtest::CapturingTransport>(bed.network().TransportFor("host"), captured, "host"));
  std::vector<velquor::app::BotDriver> bots;
  for (int i = 0; i < o.players; ++i) bots.emplace_back(o.seed * 16u + static_cast<unsigned>(i) + 1u);
  if (!bed.StartAll()) {
    std::printf("in-memory: the match did not start\n");
    return result;
  }
  MatchHold hold(o.load, o.seed);
  vq::FrameSectionTimes hostTimes, clientTimes;
  vq::Device& host = bed.host();
  vq::Device* client = o.players > 1 ? &bed.client(0) : nullptr;
  host.MeasureSections(&hostTimes);
  if (client) client->MeasureSections(&clientTimes);
  FrameSamples hostSamples, clientSamples;
  std::optional<RawBaseline> raw;
  const long warmFrames = static_cast<long>(o.warmup / kFrame);
  const long frames = static_cast<long>(o.seconds / kFrame);
  std::vector<LinkWatch> links(static_cast<std::size_t>(bed.clientCount()));
  std::vector<double> allocations;
  double enemiesSeen = 0, bulletsSeen = 0;
  for (long f = 0; f < warmFrames + frames; ++f) {
    const auto steerStart = Clock::now();
    Steer(host, bots[0]);
    const auto steerEnd = Clock::now();
    for (std::size_t i = 1; i < bots.size(); ++i) Steer(*bed.devices()[i], bots[i]);
    hostTimes.Clear();
    clientTimes.Clear();
    bed.network().Advance(bed.options().frameTime);
    if (f >= warmFrames)
      StepHost(host, bed.options().frameTime, allocations, true);
    else
      host.Step(bed.options().frameTime);
    for (int c = 0; c < bed.clientCount(); ++c) bed.client(c).Step(bed.options().frameTime);
    const auto holdStart = Clock::now();
    hold.Apply(host, true);
    const auto holdEnd = Clock::now();
    const std::uint64_t heldFrom = hold.firstBulletId();
    for (int c = 0; c < bed.clientCount(); ++c) hold.Apply(bed.client(c), false);
    if (f == warmFrames) {
      captured->enabled = print;
      raw.emplace(host);
      for (int c = 0; c < bed.clientCount(); ++c) links[static_cast<std::size_t>(c)].Start(bed.client(c));
    }
    if (f < warmFrames) continue;
    for (int c = 0; c < bed.clientCount(); ++c) links[static_cast<std::size_t>(c)].Check(bed.client(c));
    hostSamples.Add(hostTimes);
    hostSamples.AddCrowdStep(host.Get<vq::NavWorld>().crowdStepSeconds());
    hostSamples.AddHarness({SecondsBetween(steerStart, steerEnd), SecondsBetween(holdStart, holdEnd)});
    if (client) clientSamples.Add(clientTimes);
    hostSamples.AddRaw(raw->Frame(kFrame, heldFrom));
    enemiesSeen += LivingEnemiesOn(host);
    bulletsSeen += BulletsOn(host);
  }
  host.MeasureSections(nullptr);
  if (client) client->MeasureSections(nullptr);
  const double seconds = static_cast<double>(frames) * kFrame;
  bool measured = true;
  for (int c = 0; c < bed.clientCount(); ++c) {
    const std::optional<ClientTraffic> t =
        links[static_cast<std::size_t>(c)].Traffic(bed.client(c), "in-memory", false);
    if (!t) {
      measured = false;
      continue;
    }
    result.toClientKbits += Kbits(t->toClient.packetBytes, seconds) / bed.clientCount();
    result.toHostKbits += Kbits(t->toHost.packetBytes, seconds) / bed.clientCount();
    if (print) PrintTraffic("in-memory", c + 1, *t, seconds, false);
  }
  result.ran = measured;
  result.hostFrameMs = hostSamples.Median();
  result.clientFrameMs = clientSamples.Median();
  result.meanEnemies = enemiesSeen / static_cast<double>(frames);
  if (print) {
    PrintBreakdown(host, *captured, seconds, bed.clientCount());
    std::printf("in-memory living enemies mean %.1f\n", result.meanEnemies);
    std::printf("in-memory bullets in flight on the host mean %.1f\n", bulletsSeen / static_cast<double>(frames));
    raw->Print("in-memory host");
    hostSamples.Print("in-memory host");
    std::printf("in-memory host allocations per frame mean %.1f, median %.0f\n", Mean(allocations),
                Percentile(allocations, 0.5));
    clientSamples.Print("in-memory client1");
  }
  return result;
}

// ----------------------------------------------------------------- over ENet

std::unique_ptr<vq::Device> MakeEnetDevice(const std::string& name, const Options& o, std::uint16_t port) {
  auto device = std::make_unique<vq::Device>(name, o.seed);
  vq::Device::Scope scope(*device);
  vqtest::GameTestbedOptions(0).setUp(*device);
  Quiet(*device);
  vq::NetworkManager& net = vq::NetworkManager::Of(*device);
  net.SetTransport(std::make_shared<vq::EnetTransport>("127.0.0.1"));
  net.settings.onlineScene = velquor::GameSceneLayout::kSceneName;
  net.settings.offlineScene = "Menu";
  net.settings.playerTemplate = "Vehicle";
  net.settings.port = port;
  return device;
}

// Steps `step` at 60 frames a second of wall time until `done` or `limit` seconds.
template <class Step, class Done>
void RealTime(double limit, Step&& step, Done&& done) {
  const auto begin = Clock::now();
  for (long frame = 1; !done(); ++frame) {
    if (std::chrono::duration<double>(Clock::now() - begin).count() > limit) return;
    step();
    std::this_thread::sleep_until(begin + std::chrono::duration<double>(frame * static_cast<double>(kFrame)));
  }
}

// The host, in a process of its own (so its memory is its own). Says on `channel` when
// it listens, then plays until every player joined, the warm-up and the measured span
// are over and the clients say (on `clientsDone`, or by closing it) that theirs is
// over too, which under load may be later than the host's own; then hands its figures
// for the goals back on `channel`. Closes `spanOver` when its own span is over: the
// clients stay until then, since a host that fell behind would otherwise see them
// leave inside its span and take that for a lost link.
int RunEnetHost(const Options& o, std::uint16_t port, int channel, int clientsDone, int spanOver,
                Clock::time_point processStart) {
  std::unique_ptr<vq::Device> hostDevice = MakeEnetDevice("host", o, port);
  vq::Device& host = *hostDevice;
  {
    vq::Device::Scope scope(host);
    velquor::Menu::PlayersAmount() = o.players;
    if (!vq::NetworkManager::Of(host).StartHost()) {
      std::printf("enet host: could not listen on port %d\n", port);
      return 1;
    }
  }
  for (int f = 0; f < 600 && host.scenes().activeSceneName() != velquor::GameSceneLayout::kSceneName; ++f)
    host.Step(kFrame);
  host.Step(kFrame);
  HostFigures figures;
  figures.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
  const char byte = 1;
  if (write(channel, &byte, 1) != 1) return 1;

  velquor::app::BotDriver bot(o.seed * 16u + 1u);
  MatchHold hold(o.load, o.seed);
  vq::FrameSectionTimes times;
  host.MeasureSections(&times);
  FrameSamples samples;
  std::optional<RawBaseline> raw;
  std::vector<double> rss, allocations;
  std::size_t connections = 0;
  // Each remote connection's resends (by the host's transport) through the measured span.
  std::vector<std::pair<vq::ConnectionId, std::uint64_t>> resentAtStart, resentAtEnd;
  auto resendsNow = [&host] {
    std::vector<std::pair<vq::ConnectionId, std::uint64_t>> counts;
    vq::NetworkManager& net = vq::NetworkManager::Of(host);
    for (vq::ConnectionId id : net.connections())
      if (id != vq::kLocalConnection) counts.emplace_back(id, net.packetsResentTo(id));
    return counts;
  };
  Clock::time_point spanStart, spanEnd;
  bool lostOne = false;
  long frame = 0, joinedAt = -1;
  const long warmFrames = static_cast<long>(o.warmup / kFrame);
  const long frames = static_cast<long>(o.seconds / kFrame);
  constexpr long kAfterFrames = 120;
  bool clientsOver = false;
  auto clientsAreDone = [&] {
    pollfd done{clientsDone, POLLIN, 0};
    clientsOver = clientsOver || poll(&done, 1, 0) == 1;
    return clientsOver;
  };
  RealTime(
      o.warmup + o.seconds + 40.0,
      [&] {
        const auto steerStart = Clock::now();
        Steer(host, bot);
        const auto steerEnd = Clock::now();
        times.Clear();
        const long next = joinedAt < 0 ? -1 : frame + 1 - joinedAt;  // `since` after this frame
        StepHost(host, kFrame, allocations, next > warmFrames && next < warmFrames + frames);
        const auto holdStart = Clock::now();
        hold.Apply(host, true);
        const auto holdEnd = Clock::now();
        ++frame;
        if (joinedAt < 0 && AllJoined(host)) joinedAt = frame;
        if (joinedAt < 0) return;
        const long since = frame - joinedAt;
        if (since == warmFrames) {
          raw.emplace(host);
          allocations.clear();
          connections = vq::NetworkManager::Of(host).connectionCount();
          resentAtStart = resendsNow();
          spanStart = Clock::now();
        }
        if (since == warmFrames + frames) {
          resentAtEnd = resendsNow();
          spanEnd = Clock::now();
          close(spanOver);
          spanOver = -1;
        }
        if (since < warmFrames || since >= warmFrames + frames) return;
        if (vq::NetworkManager::Of(host).connectionCount() != connections) lostOne = true;
        samples.Add(times);
        samples.AddCrowdStep(host.Get<vq::NavWorld>().crowdStepSeconds());
        samples.AddHarness({SecondsBetween(steerStart, steerEnd), SecondsBetween(holdStart, holdEnd)});
        samples.AddRaw(raw->Frame(kFrame, hold.firstBulletId()));
        if (since % 60 == 0) rss.push_back(ReadResidentMemory().nowMb);
      },
      [&] { return joinedAt >= 0 && frame - joinedAt >= warmFrames + frames + kAfterFrames && clientsAreDone(); });
  host.MeasureSections(nullptr);
  if (spanOver >= 0) close(spanOver);
  if (joinedAt < 0) {
    std::printf("enet host: the players did not all join\n");
    return 1;
  }
  if (lostOne) {
    std::printf("enet host: a player's link was lost during the measured span: its figures cannot be measured\n");
    return 1;
  }
  std::printf("enet host process start to its first game frame %.0f ms\n", figures.firstFrameMs);
  // Resent packets are sent again for want of an acknowledgement in time; on loopback
  // nothing is lost, so each is a resend the other end did not need.
  for (std::size_t i = 0; i < resentAtStart.size() && i < resentAtEnd.size(); ++i)
    if (resentAtStart[i].first == resentAtEnd[i].first)
      std::printf(
          "enet host to connection %u resent %.1f /s\n", resentAtEnd[i].first,
          static_cast<double>(resentAtEnd[i].second - resentAtStart[i].second) / SecondsBetween(spanStart, spanEnd));
  raw->Print("enet host");
  samples.Print("enet host");
  std::printf("enet host allocations per frame mean %.1f, median %.0f\n", Mean(allocations),
              Percentile(allocations, 0.5));
  const double steadyMb = Percentile(rss, 0.5), peakMb = ReadResidentMemory().peakMb;
  std::printf("enet host RSS steady %.1f MB\n", steadyMb);
  std::printf("enet host RSS peak %.1f MB\n", peakMb);
  std::fflush(stdout);
  figures.frameMs = samples.Median();
  figures.rawMs = samples.RawMedian();
  figures.allocationsMean = Mean(allocations);
  figures.allocationsMedian = Percentile(allocations, 0.5);
  figures.peakMb = peakMb;
  figures.physicsMs = samples.SectionMedian(vq::FrameSection::Physics);
  figures.navigationMs = samples.SectionMedian(vq::FrameSection::Navigation);
  figures.crowdStepMs = samples.CrowdStepMedian();
  figures.behavioursMs = samples.SectionMedian(vq::FrameSection::Behaviours);
  figures.replicationMs = samples.SectionMedian(vq::FrameSection::Replication);
  figures.otherMs = samples.SectionMedian(vq::FrameSection::Other);
  const bool handed = write(channel, &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  close(channel);
  {
    vq::Device::Scope scope(host);
    vq::NetworkManager::Of(host).StopHost();
  }
  return handed ? 0 : 1;
}

struct ClientFigures {
  bool measured = false;
  double worstToClient = 0, worstToHost = 0;
};

// The clients, in this process, each behind its own ENet host on loopback. They play
// on after their span until the host closes `hostSpanOver`.
ClientFigures RunEnetClients(const Options& o, std::uint16_t port, int hostSpanOver) {
  ClientFigures out;
  std::vector<std::unique_ptr<vq::Device>> clients;
  std::vector<velquor::app::BotDriver> bots;
  for (int i = 1; i < o.players; ++i) {
    clients.push_back(MakeEnetDevice("client" + std::to_string(i), o, port));
    bots.emplace_back(o.seed * 16u + static_cast<unsigned>(i) + 1u);
    vq::Device::Scope scope(*clients.back());
    vq::NetworkManager::Of(*clients.back()).StartClient(vq::NetAddress{"127.0.0.1", port});
  }
  MatchHold hold(o.load, o.seed + 1);
  vq::FrameSectionTimes times;
  clients[0]->MeasureSections(&times);
  FrameSamples samples;
  std::vector<LinkWatch> links(clients.size());
  long frame = 0, joinedAt = -1;
  const long warmFrames = static_cast<long>(o.warmup / kFrame);
  const long frames = static_cast<long>(o.seconds / kFrame);
  Clock::time_point spanStart;
  RealTime(
      o.warmup + o.seconds + 30.0,
      [&] {
        for (std::size_t i = 0; i < clients.size(); ++i) Steer(*clients[i], bots[i]);
        times.Clear();
        for (auto& c : clients) c->Step(kFrame);
        for (auto& c : clients) hold.Apply(*c, false);
        ++frame;
        if (joinedAt < 0) {
          bool all = true;
          for (auto& c : clients) all = all && AllJoined(*c);
          if (all) joinedAt = frame;
          return;
        }
        const long since = frame - joinedAt;
        if (since == warmFrames) {
          spanStart = Clock::now();
          for (std::size_t i = 0; i < clients.size(); ++i) links[i].Start(*clients[i]);
        }
        if (since < warmFrames) return;
        for (std::size_t i = 0; i < clients.size(); ++i) links[i].Check(*clients[i]);
        samples.Add(times);
      },
      [&] { return joinedAt >= 0 && frame - joinedAt >= warmFrames + frames; });
  clients[0]->MeasureSections(nullptr);
  if (joinedAt < 0 || frame - joinedAt < warmFrames + frames) {
    std::printf("enet clients: the match did not start in time\n");
    return out;
  }
  // Rates are over the span's wall time: a loaded machine steps the three clients
  // slower than 60 frames a second, and their frames are then longer than kFrame.
  const double seconds = SecondsBetween(spanStart, Clock::now());
  std::printf("enet clients frames a second %.1f in the measured span (60 when they keep up)\n",
              static_cast<double>(frames) / seconds);
  out.measured = true;
  for (std::size_t c = 0; c < clients.size(); ++c) {
    const std::optional<ClientTraffic> t = links[c].Traffic(*clients[c], "enet", true);
    if (!t) {
      out.measured = false;
      continue;
    }
    PrintTraffic("enet", static_cast<int>(c) + 1, *t, seconds, true);
    out.worstToClient = std::max(out.worstToClient, Kbits(t->toClient.wireBytes, seconds));
    out.worstToHost = std::max(out.worstToHost, Kbits(t->toHost.wireBytes, seconds));
  }
  std::printf("enet living enemies on client1 %d\n", LivingEnemiesOn(*clients[0]));
  samples.Print("enet client1");
  if (out.measured) {
    const double living = LivingEnemiesOn(*clients[0]);
    std::printf("enet worst host-to-client wire %.1f kbit/s\n", out.worstToClient);
    std::printf("enet worst client-to-host wire %.1f kbit/s\n", out.worstToHost);
    std::printf("enet host-to-client wire per living enemy %.2f kbit/s\n",
                living > 0 ? out.worstToClient / living : 0.0);
  }
  std::fflush(stdout);
  RealTime(
      30.0,
      [&] {
        for (std::size_t i = 0; i < clients.size(); ++i) Steer(*clients[i], bots[i]);
        for (auto& c : clients) c->Step(kFrame);
        for (auto& c : clients) hold.Apply(*c, false);
      },
      [&] {
        pollfd over{hostSpanOver, POLLIN, 0};
        return poll(&over, 1, 0) == 1;
      });
  for (std::size_t i = clients.size(); i-- > 0;) clients[i].reset();
  return out;
}

struct EnetResult {
  bool ran = false;
  HostFigures host;
  ClientFigures clients;
};

EnetResult RunOverEnet(const Options& o) {
  EnetResult result;
  const auto port = static_cast<std::uint16_t>(20000 + ::getpid() % 20000);
  int pipeEnds[2], donePipe[2], spanPipe[2];
  if (pipe(pipeEnds) != 0) return result;
  if (pipe(donePipe) != 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return result;
  }
  if (pipe(spanPipe) != 0) {
    for (int end : {pipeEnds[0], pipeEnds[1], donePipe[0], donePipe[1]}) close(end);
    return result;
  }
  std::fflush(stdout);
  const auto processStart = Clock::now();
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    close(pipeEnds[0]);
    close(donePipe[1]);
    close(spanPipe[0]);
    const int code = RunEnetHost(o, port, pipeEnds[1], donePipe[0], spanPipe[1], processStart);
    std::fflush(stdout);
    vq::ProcessFolder::RemoveOwn();  // _exit runs no exit handlers
    _exit(code);
  }
  close(pipeEnds[1]);
  close(donePipe[0]);
  close(spanPipe[1]);
  pollfd wait{pipeEnds[0], POLLIN, 0};
  char byte = 0;
  const bool listening = poll(&wait, 1, 60000) == 1 && read(pipeEnds[0], &byte, 1) == 1;
  if (listening) result.clients = RunEnetClients(o, port, spanPipe[0]);
  close(spanPipe[0]);
  close(donePipe[1]);  // the clients' span is over: the host may stop
  // The host plays on a little after the clients' span, then hands its figures over.
  bool handed = false;
  if (listening && poll(&wait, 1, 120000) == 1)
    handed = read(pipeEnds[0], &result.host, sizeof result.host) == static_cast<ssize_t>(sizeof result.host);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.ran = listening && handed && result.clients.measured && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (listening && !handed) std::printf("enet host: it handed no figures back\n");
  return result;
}

// ----------------------------------------------------------------- start-up

// The built program as a player starts it without a window: `velquor --headless
// --host 1 --frames 2`, in a temporary data folder, from spawning the process to the
// moment its `round started` line (printed once the game scene's first frame has run)
// comes through a pipe; its exit after the second frame is timed beside it. The
// medians of five runs (none when it did not run).
struct StartFigures {
  double firstFrameMs = 0, exitMs = 0;
};

std::optional<StartFigures> ProgramStart() {
  const std::string folder = vq::ProcessFolder::Fresh("velquor-bench", "start").string();
  if (folder.empty()) return std::nullopt;
  const std::string data = folder + "/data", cloud = folder + "/cloud";
  const std::string port = std::to_string(20000 + ::getpid() % 20000 + 1);
  std::vector<double> firstFrames, exits;
  std::fflush(stdout);  // not written twice by the children
  for (int run = 0; run < 5; ++run) {
    int out[2];
    if (pipe(out) != 0) break;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
      close(out[0]);
      close(out[1]);
      break;
    }
    if (child == 0) {
      close(out[0]);
      if (dup2(out[1], STDOUT_FILENO) < 0) _exit(127);
      close(out[1]);
      setenv("XDG_DATA_HOME", folder.c_str(), 1);
      execl(VELQUOR_BINARY, VELQUOR_BINARY, "--headless", "--host", "1", "--frames", "2", "--port", port.c_str(),
            "--data-dir", data.c_str(), "--cloud-dir", cloud.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // Reads the child's output to its end, noting when the start line arrives.
    std::optional<double> firstFrame;
    std::string pending;
    char chunk[4096];
    for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) != 0;) {
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      pending.append(chunk, static_cast<std::size_t>(got));
      if (!firstFrame &&
          (pending.rfind("round started:", 0) == 0 || pending.find("\nround started:") != std::string::npos))
        firstFrame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double exitMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("program start: velquor exited with %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      break;
    }
    if (!firstFrame) {
      std::printf("program start: velquor never printed its round's start\n");
      break;
    }
    firstFrames.push_back(*firstFrame);
    exits.push_back(exitMs);
  }
  std::filesystem::remove_all(folder);
  if (firstFrames.size() < 5) return std::nullopt;
  const StartFigures figures{Percentile(firstFrames, 0.5), Percentile(exits, 0.5)};
  std::printf(
      "program start to its first game frame (velquor --headless --host 1 --frames 2, `round started` line) "
      "median %.0f ms\n",
      figures.firstFrameMs);
  std::printf("program start to its exit after the second frame median %.0f ms\n", figures.exitMs);
  return figures;
}

// ----------------------------------------------------------------- sizes

void Sweep(const Options& base) {
  struct Size {
    int enemies, bullets;
  };
  const Size sizes[] = {{50, 300}, {100, 300}, {200, 300}, {100, 600}};
  MemoryResult results[4];
  for (int i = 0; i < 4; ++i) {
    Options o = base;
    o.load = {sizes[i].enemies, sizes[i].bullets};
    results[i] = RunInMemory(o, false);
    const MemoryResult& r = results[i];
    std::printf("sweep enemies=%d bullets=%d host frame median %.3f ms\n", sizes[i].enemies, sizes[i].bullets,
                r.hostFrameMs);
    std::printf("sweep enemies=%d bullets=%d client frame median %.3f ms\n", sizes[i].enemies, sizes[i].bullets,
                r.clientFrameMs);
    std::printf("sweep enemies=%d bullets=%d host-to-client payload %.1f kbit/s\n", sizes[i].enemies, sizes[i].bullets,
                r.toClientKbits);
    std::printf("sweep enemies=%d bullets=%d living enemies mean %.1f\n", sizes[i].enemies, sizes[i].bullets,
                r.meanEnemies);
    std::fflush(stdout);
  }
  const MemoryResult& at100 = results[1];
  auto grow = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("growth host frame 50->100 enemies x%.2f\n", grow(at100.hostFrameMs, results[0].hostFrameMs));
  std::printf("growth host frame 100->200 enemies x%.2f\n", grow(results[2].hostFrameMs, at100.hostFrameMs));
  std::printf("growth host frame 300->600 bullets x%.2f\n", grow(results[3].hostFrameMs, at100.hostFrameMs));
  std::printf("growth host-to-client payload 50->100 enemies x%.2f\n",
              grow(at100.toClientKbits, results[0].toClientKbits));
  std::printf("growth host-to-client payload 100->200 enemies x%.2f\n",
              grow(results[2].toClientKbits, at100.toClientKbits));
  std::printf("growth host-to-client payload 300->600 bullets x%.2f\n",
              grow(results[3].toClientKbits, at100.toClientKbits));
  std::printf("cost per extra enemy (100->200) %.2f us host frame\n",
              (results[2].hostFrameMs - at100.hostFrameMs) * 1000.0 / 100.0);
  std::printf("cost per extra bullet (300->600) %.2f us host frame\n",
              (results[3].hostFrameMs - at100.hostFrameMs) * 1000.0 / 300.0);
}

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto number = [&](double& out) {
      if (!value) return false;
      out = std::atof(value);
      ++i;
      return true;
    };
    double n = 0;
    if (flag == "--sweep") {
      o.sweep = true;
    } else if (flag == "--log") {
      o.log = true;
    } else if (flag == "--transport" && value) {
      const std::string t = value;
      ++i;
      o.memory = t == "memory" || t == "both";
      o.enet = t == "enet" || t == "both";
      if (!o.memory && !o.enet) return std::nullopt;
    } else if (number(n)) {
      if (flag == "--players")
        o.players = static_cast<int>(n);
      else if (flag == "--enemies")
        o.load.enemies = static_cast<int>(n);
      else if (flag == "--bullets")
        o.load.bullets = static_cast<int>(n);
      else if (flag == "--seconds")
        o.seconds = n;
      else if (flag == "--warmup")
        o.warmup = n;
      else if (flag == "--seed")
        o.seed = static_cast<unsigned>(n);
      else
        return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (o.players < 2 || o.players > 4 || o.load.enemies < 0 || o.load.bullets < 0 || o.seconds <= 0 || o.warmup < 0)
    return std::nullopt;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: bench_match [--players 2-4] [--enemies N] [--bullets N] [--seconds S] [--warmup S] "
      "[--seed N] [--transport memory|enet|both] [--sweep] [--log]\n";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("%s", kUsage);
    return 0;
  }
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  vq::Log::SetEchoDefault(true, false);
  gOptions = *options;
  const Options& o = gOptions;
  if (!o.log) spdlog::set_level(spdlog::level::err);
  std::printf("match: %d bot players, %d enemies, %d bullets, %.0f s measured after %.0f s, seed %u\n", o.players,
              o.load.enemies, o.load.bullets, o.seconds, o.warmup, o.seed);
  std::fflush(stdout);
  bool ok = true;
  // Over ENet first: the host's process forks from this one, and should not start with
  // the in-memory run's memory.
  std::optional<EnetResult> enet;
  if (o.enet) {
    enet = RunOverEnet(o);
    ok = enet->ran && ok;
  }
  std::fflush(stdout);
  if (o.memory) ok = RunInMemory(o, true).ran && ok;
  const std::optional<StartFigures> start = ProgramStart();
  if (!start) {
    std::printf("program start: no figure (velquor did not run five times)\n");
    ok = false;
  }
  if (o.sweep) Sweep(o);
  // The goals, for the default match (other sizes print them as figures beside it).
  if (enet && enet->ran) {
    PrintHostGoals(enet->host);
    PrintGoal("host-to-client <= 110 kbit/s per client with headers (ENet, worst client)",
              enet->clients.worstToClient <= kGoalToClientKbits,
              fmt::format("{:.1f} kbit/s", enet->clients.worstToClient),
              "fewer enemy poses a second (each enemy's pose is most of the download)");
    PrintGoal("client-to-host <= 40 kbit/s per client with headers (ENet, worst client)",
              enet->clients.worstToHost <= kGoalToHostKbits, fmt::format("{:.1f} kbit/s", enet->clients.worstToHost),
              "a longer send interval (more frames' commands per datagram)");
  }
  if (start)
    PrintGoal("headless start to first game frame <= 60 ms", start->firstFrameMs <= kGoalStartMs,
              fmt::format("{:.0f} ms", start->firstFrameMs));
  if (!ok) std::printf("bench_match: some figures could not be measured (see above)\n");
  return ok ? 0 : 1;
}
