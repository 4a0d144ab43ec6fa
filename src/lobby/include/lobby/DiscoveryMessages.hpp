#pragma once
// The two messages of LAN discovery, after the handshake number. The encodings are
// the game's wire encodings (little-endian ints, strings with a 16-bit length of the
// byte count plus 1, 0 for none).
//   request:  bool present (always 1)
//   response: bool present, string uri, string serverName, int currentPlayersAmount,
//             int maxPlayersAmount, string version
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/UdpSocket.hpp"

namespace velquor {

struct DiscoveryRequest {
  std::vector<std::uint8_t> Write() const;
  static std::optional<DiscoveryRequest> Read(std::span<const std::uint8_t> message);
};

struct DiscoveryResponse {
  std::string uri;
  vq::UdpEndpoint EndPoint;  // not on the wire: the searching device sets the sender
  std::string serverName;
  std::int32_t currentPlayersAmount = 0;
  std::int32_t maxPlayersAmount = 0;
  std::string version;

  std::vector<std::uint8_t> Write() const;
  // nullopt for an empty answer (present flag 0) and for anything malformed: cut
  // short, trailing bytes, a uri that is not a game address, negative counts.
  static std::optional<DiscoveryResponse> Read(std::span<const std::uint8_t> message);
};

}  // namespace velquor
