/*
 * Runs a LAN search on a device of its own and turns the answers into output lines. The options
 * set the data folder and the discovery overrides before the discovery object is built; a callback
 * then gathers answers by URI while the loop steps the device in real time. Printing waits until
 * the search has stopped, so a game that answers several times gets one line, with its latest
 * player counts.
 */
#include "GameFinder.hpp"

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "StopFlag.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/PeerText.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/Discovery.hpp"

namespace velquor::app {

namespace {
constexpr double kDefaultSearchSeconds = 5.0;
constexpr auto kPollEvery = std::chrono::milliseconds(20);
}  // namespace

int RunFind(const AppOptions& options) {
  vq::Device device("finder", options.seed);
  vq::Device::Scope scope(device);
  if (options.dataDir) device.Get<vq::PreferencesStore>().Open(*options.dataDir);
  NetworkOverrides& overrides = NetworkOverrides::Of(device);
  if (!options.discoveryTargets.empty()) overrides.discoveryTargets = options.discoveryTargets;
  if (options.discoveryPort) overrides.discoveryPort = static_cast<std::uint16_t>(*options.discoveryPort);
  NetworkDiscovery& discovery = BuildNetworkDiscovery(device);

  // The latest answer of each game, in the order the games were first heard.
  std::vector<std::string> order;
  std::map<std::string, DiscoveryResponse> found;
  discovery.onServerFound = [&](const DiscoveryResponse& response) {
    // Test before the write below: operator[] inserts the URI, after which a new game would look
    // already heard and never reach the order list.
    if (!found.contains(response.uri)) order.push_back(response.uri);
    found[response.uri] = response;
  };
  discovery.StartDiscovery();
  if (!discovery.isSearching()) return 1;

  const double seconds = options.seconds.value_or(kDefaultSearchSeconds);
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  // A stop request only ends the search early; the games heard so far are still printed.
  while (!StopFlag::Requested() && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
    std::this_thread::sleep_for(kPollEvery);
    const auto now = std::chrono::steady_clock::now();
    // Steps by the measured time, since a sleep may last longer than the 20 ms asked for.
    device.Step(std::chrono::duration<float>(now - last).count());
    last = now;
  }
  discovery.StopDiscovery();
  for (const std::string& uri : order) {
    const DiscoveryResponse& game = found[uri];
    // The name and the version are the answering host's: printed escaped.
    std::printf("%s\t%s\t%d/%d\t%s\n", vq::ParseNetAddress(uri)->ToString().c_str(),
                vq::EscapeForTerminal(game.serverName).c_str(), game.currentPlayersAmount, game.maxPlayersAmount,
                vq::EscapeForTerminal(game.version).c_str());
  }
  std::fflush(stdout);
  // Nothing found is the search's failure: scripts read the exit status.
  if (order.empty()) {
    std::fprintf(stderr, "velquor: no game found in %.1f s\n", seconds);
    return 1;
  }
  return 0;
}

}  // namespace velquor::app
