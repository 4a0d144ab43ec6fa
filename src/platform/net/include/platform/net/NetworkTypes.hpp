#pragma once
// Small types shared by the networking layer's parts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vq {

// A connection as the server sees it. 0 is none.
using ConnectionId = std::uint32_t;
inline constexpr ConnectionId kNoConnection = 0;
// The host's own client: it talks to the server in-process, through the same
// message path as any remote client.
inline constexpr ConnectionId kLocalConnection = 0xFFFFFFFFu;

inline constexpr std::uint16_t kDefaultGamePort = 7777;
inline constexpr std::string_view kUriScheme = "velquor://";

struct NetAddress {
  std::string host;
  std::uint16_t port = kDefaultGamePort;
  std::string ToString() const { return host + ":" + std::to_string(port); }
};

// "host", "host:port" or "velquor://host[:port][/]"; nullopt when malformed.
std::optional<NetAddress> ParseNetAddress(std::string_view text, std::uint16_t defaultPort = kDefaultGamePort);
// "velquor://host:port".
std::string MakeNetUri(const NetAddress& address);

}  // namespace vq
