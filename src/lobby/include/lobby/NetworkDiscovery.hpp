#pragma once
// The game's LAN discovery: a host of a created multiplayer game answers searching
// devices with its address, name, player count, capacity and version; a device on
// the join screen searches and hands each game it hears of to the server list. One
// per run, kept across scene loads (a later copy destroys itself).
#include <cstddef>
#include <functional>
#include <optional>

#include "lobby/DiscoveryMessages.hpp"
#include "platform/net/DiscoveryEndpoint.hpp"
#include "platform/runtime/Component.hpp"

namespace velquor {

class NetworkDiscovery : public vq::Component {
 public:
  static vq::Ref<NetworkDiscovery>& Instance();
  // The longest version text an answer keeps (ours is a few characters).
  static constexpr std::size_t kMaxVersionCharacters = 32;

  // Port, handshake, interval and targets; taken as advertising or a search starts.
  vq::DiscoverySettings settings;
  // Besides the server list: each game found (the rebuilt answer). For tools.
  std::function<void(const DiscoveryResponse&)> onServerFound;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void AdvertiseServer();
  void StartDiscovery();
  void StopDiscovery();
  bool isAdvertising() const;
  bool isSearching() const;

  DiscoveryRequest GetRequest() const { return {}; }
  // Host: the answer to a request, or none while this device has no hosted game with
  // a vehicle of its own in it.
  std::optional<DiscoveryResponse> ProcessRequest(const DiscoveryRequest& request, const vq::UdpEndpoint& endpoint);
  // Searching device: the game is listed under the address its answer came from.
  void ProcessResponse(DiscoveryResponse response, const vq::UdpEndpoint& endpoint);

 private:
  std::optional<vq::DiscoveryEndpoint> endpoint_;
  bool reportedBadResponse_ = false;
};

}  // namespace velquor
