/*
 * Runs one headless host or client from device setup to exit code. The placeholder content and
 * network settings go in first, then the host or client starts, and a HeadlessRunner steps the
 * device while printing status lines. A joining client's connect and disconnect callbacks set two
 * local flags; the frame hook reads one to stop the run, and the end of the run reads both to
 * choose the message and exit code.
 */
#include "app/NetworkCommandLine.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/HeadlessRunner.hpp"
#include "app/PlaceholderNetContent.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor::app {

namespace {

// Per-device capacity of a hosted match (the menu's player count once the menu exists).
struct HostedCapacity {
  int players = 1;
};

// Network settings of the headless modes, in one place.
constexpr int kMaxRemoteConnections = 8;
constexpr float kJoinTimeoutSeconds = 5.0f;

// The byte figures are differences from the totals in `last`, which is replaced at the end, so
// they are rates per second only when this is called once a second. With 4200 bytes sent at the
// last call and 5000 now, it prints 800B/s.
std::string StatusLine(vq::Device& device, vq::NetworkManager& net, vq::NetworkManager::Traffic& last) {
  const auto& now = net.traffic();
  std::size_t vehicles = 0;
  // A vehicle without a network id is not in the match yet, so it is left out of the count.
  for (vq::NetworkIdentity* identity : device.FindComponents<vq::NetworkIdentity>())
    if (identity->netId() != 0 && identity->templateName() == kPlaceholderVehicleTemplate) ++vehicles;
  std::string line;
  if (net.serverActive())
    line = fmt::format("role=host capacity={} connections={}", device.Get<HostedCapacity>().players,
                       net.connectionCount());
  else
    line = fmt::format("role=client connected={}", net.clientReady() ? "yes" : "no");
  line += fmt::format(" netobjects={} vehicles={} sent={}B/s received={}B/s", net.spawnedCount(), vehicles,
                      now.bytesSent - last.bytesSent, now.bytesReceived - last.bytesReceived);
  // Commands run on the host, so a client's counters would say nothing about them.
  if (net.serverActive()) {
    long commands = 0;
    for (PlaceholderDriver* d : device.FindComponents<PlaceholderDriver>()) commands += d->commandsApplied;
    line += fmt::format(" commands={}", commands);
  }
  // The clock belongs to the online scene; while it isn't there the field is left out.
  if (auto* clock = device.FindComponent<PlaceholderMatchClock>()) line += fmt::format(" match={}s", clock->matchSeconds.value());
  last = now;
  return line;
}

}  // namespace

bool WantsNetworkSession(const AppOptions& options) {
  return options.hostPlayers.has_value() || options.joinAddress.has_value();
}

int RunNetworkSession(const AppOptions& options) {
  vq::Device device(options.hostPlayers ? "host" : "client", options.seed);
  vq::Device::Scope scope(device);
  // Scenes are loaded by name, so they must be registered before the Load below.
  RegisterPlaceholderNetContent(device);
  device.scenes().Load(kPlaceholderOfflineScene);

  vq::NetworkManager& net = vq::NetworkManager::Of(device);
  net.SetTransport(std::make_shared<vq::EnetTransport>());
  net.settings.onlineScene = kPlaceholderOnlineScene;
  net.settings.offlineScene = kPlaceholderOfflineScene;
  net.settings.playerTemplate = kPlaceholderVehicleTemplate;
  net.settings.port = static_cast<std::uint16_t>(options.port);
  net.settings.maxConnections = kMaxRemoteConnections;
  net.settings.connectTimeout = kJoinTimeoutSeconds;
  // Vehicles start in a row 4 units apart along x, unrotated: index 2 stands at (8, 0, 0).
  net.playerStartPose = [](vq::ConnectionId, int index) {
    return std::pair{glm::vec3(4.0f * static_cast<float>(index), 0.0f, 0.0f), glm::quat(1, 0, 0, 0)};
  };

  // The callbacks and the frame hook hold these by reference, so they have to outlive the run. A
  // host leaves both false and takes the normal ending.
  bool everConnected = false;
  bool sessionEnded = false;
  if (options.hostPlayers) {
    device.Get<HostedCapacity>().players = *options.hostPlayers;
    if (!net.StartHost()) return 1;
    std::printf("velquor: hosting a match for %d player(s) on port %d\n", *options.hostPlayers, options.port);
  } else {
    auto address = vq::ParseNetAddress(*options.joinAddress, static_cast<std::uint16_t>(options.port));
    if (!address) {
      std::fprintf(stderr, "velquor: \"%s\" is not a host address\n", options.joinAddress->c_str());
      return 1;
    }
    // Set before the client starts, so that no early connect or refusal goes unnoticed.
    net.onClientConnect = [&] { everConnected = true; };
    net.onClientDisconnect = [&] { sessionEnded = true; };
    if (!net.StartClient(*address)) return 1;
    std::printf("velquor: joining %s\n", vq::MakeNetUri(*address).c_str());
  }
  // Output to a pipe or a file is buffered; flushing lets a waiting script see the line before the
  // run begins.
  std::fflush(stdout);

  HeadlessRunner runner(device, options.frameTime);
  vq::NetworkManager::Traffic last;
  runner.AddStatus([&] { return StatusLine(device, net, last); });
  // Two processes talk in real time: keep each frame to the wall clock.
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  runner.OnFrame([&] {
    ++frame;
    if (sessionEnded) HeadlessRunner::RequestStop();
    // The deadline is counted from the start, not from the previous frame, so delays don't add up.
    // With a frame time of 0.02, frame 50 waits until 1 s after the start; a late frame finds its
    // deadline past and goes on without sleeping.
    std::this_thread::sleep_until(start + std::chrono::duration<double>(frame * static_cast<double>(options.frameTime)));
  });
  runner.Run(options.seconds, options.frames);

  // The connection is already gone here, so there is nobody to say goodbye to.
  if (sessionEnded) {
    std::printf("velquor: %s\n", everConnected ? "left the match: the connection to the host ended"
                                               : "couldn't reach the host");
    return everConnected ? 0 : 1;
  }
  // A client still in its match when the time or frames run out comes through here too.
  net.StopHost();  // says goodbye to the other side
  std::printf("velquor: session ended\n");
  return 0;
}

}  // namespace velquor::app
