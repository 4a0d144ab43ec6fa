/*
 * Resolves the network settings that can come from two places: NetworkOverrides wins, and the
 * stored preference is read where no override is set. The port has no preference here, so without
 * an override it stays as the component has it.
 */
#include "scenes/Discovery.hpp"

#include "lobby/NetworkDiscovery.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/Preferences.hpp"

namespace velquor {

std::vector<std::string> SplitTargets(std::string_view text) {
  std::vector<std::string> targets;
  while (!text.empty()) {
    // The input " a, ,b" gives "a" and "b": outer spaces go, and blank parts are dropped.
    const auto comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) targets.emplace_back(part);
    // Stepping past npos would wrap to zero and loop forever.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return targets;
}

NetworkOverrides& NetworkOverrides::Of(vq::Device& device) { return device.Get<NetworkOverrides>(); }

NetworkDiscovery& BuildNetworkDiscovery(vq::Device& device) {
  vq::Device::Scope scope(device);
  // An existing instance is returned with its settings untouched.
  if (NetworkDiscovery* existing = NetworkDiscovery::Instance().get()) return *existing;
  const NetworkOverrides& overrides = NetworkOverrides::Of(device);
  auto& discovery = device.CreateObject("NetworkDiscovery").AddComponent<NetworkDiscovery>();
  // An override holding an empty list still beats the preference.
  discovery.settings.targets = overrides.discoveryTargets
                                   ? *overrides.discoveryTargets
                                   : SplitTargets(Preferences::Of(device).GetString(prefs::kDiscoveryTargets));
  if (overrides.discoveryPort) discovery.settings.port = *overrides.discoveryPort;
  return discovery;
}

std::string ProbeAddress(vq::Device& device) {
  const NetworkOverrides& overrides = NetworkOverrides::Of(device);
  return overrides.probeAddress ? *overrides.probeAddress : Preferences::Of(device).GetString(prefs::kProbeAddress);
}

}  // namespace velquor
