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

// The framing around each message (ours; the blocks inside follow the game's
// encodings). A packet is a sequence of [u8 id][u16 length][payload].
enum class MessageId : std::uint8_t {
  Scene = 1,    // server -> client: string scene name to load
  Ready = 2,    // client -> server: the scene is loaded
  Spawn = 3,    // server -> client: u32 netId, u32 sceneId, string template, vec3, quat,
                //   u8 flags, u8 count, count x (u16 length, initial block)
  Destroy = 4,  // server -> client: u32 netId
  Update = 5,   // server -> client: u32 netId, u8 count, count x (u8 index, u16 length, delta block)
  Command = 6,  // client -> server: u32 netId, u8 index, u32 call id, argument block
  Rpc = 7,      // server -> client: u32 netId, u8 index, u32 call id, argument block
  Token = 8,    // server -> client: 16-byte rejoin token, u8 flags (1: the player object from before the drop)
  Rejoin = 9,   // client -> server: the 16-byte token it was given, before its Ready
};
inline constexpr std::size_t kMessageHeaderBytes = 3;

const char* MessageName(std::uint8_t id);

}  // namespace vq
