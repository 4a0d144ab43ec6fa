#pragma once
// The run's LAN discovery object (kept across scene loads) and the network settings a
// command line may override for one run without touching the stored preferences.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq {
class Device;
}

namespace velquor {

class NetworkDiscovery;

// Per device. Unset values come from the preferences ("discovery.targets",
// "probe.address") and the discovery facility's own settings (the port).
struct NetworkOverrides {
  std::optional<std::vector<std::string>> discoveryTargets;
  std::optional<std::uint16_t> discoveryPort;
  std::optional<std::string> probeAddress;

  static NetworkOverrides& Of(vq::Device& device);
};

// Makes the run's NetworkDiscovery unless one exists.
NetworkDiscovery& BuildNetworkDiscovery(vq::Device& device);
// The address the internet probe pings on this device.
std::string ProbeAddress(vq::Device& device);
// "a, b,c" -> {"a", "b", "c"}; empty parts are dropped.
std::vector<std::string> SplitTargets(std::string_view text);

}  // namespace velquor
