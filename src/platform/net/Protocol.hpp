#pragma once
// Our framing of the game's messages (private to the networking layer). A packet is a
// run of messages [u8 id][u16 length][payload]; each id has one payload layout here,
// one struct, one Write and one Read. The blocks inside (a behaviour's state, a call's
// arguments) are in the game's own encodings (WireTypes.hpp) and travel as bytes.
//
// Read takes a whole payload and checks its shape (nothing cut short, no bytes after
// the last field, counts within their limits); on failure the reader's error says
// why. What the fields mean (an id that is known, a template that exists) is the
// receiver's to check.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/RejoinTokens.hpp"

namespace vq {

enum class MessageId : std::uint8_t {
  Scene = 1,    // server -> client: the online scene to load
  Ready = 2,    // client -> server: the scene is loaded
  Spawn = 3,    // server -> client: a networked object and its initial state
  Destroy = 4,  // server -> client: a networked object goes
  Update = 5,   // server -> client: changed state of some of an object's behaviours
  Command = 6,  // client -> server: a command on an object it owns
  Rpc = 7,      // server -> client: a client RPC
  Token = 8,    // server -> client: the rejoin token, and whether the player object is the one from before
  Rejoin = 9,   // client -> server: the token it was given, before its Ready
};
inline constexpr std::size_t kMessageHeaderBytes = 3;

const char* MessageName(std::uint8_t id);

// Appends one framed message to `out`.
void AppendMessage(NetWriter& out, MessageId id, std::span<const std::uint8_t> payload);

// Scene: string, the scene's name (never null).
struct SceneMessage {
  NetString scene;
  void Write(NetWriter& out) const;
  bool Read(NetReader& in);
};

// Ready: nothing.

// Spawn: u32 netId, u32 sceneId (0: built from a template), string template, vec3
// position, quat rotation, u8 flags (per receiving connection), u8 count, count x
// (u16 length, the behaviour's initial block).
struct SpawnMessage {
  static constexpr std::uint8_t kOwned = 1;        // the receiver has authority over it
  static constexpr std::uint8_t kLocalPlayer = 2;  // and it is the receiver's player

  std::uint32_t netId = 0;
  std::uint32_t sceneId = 0;
  NetString templateName;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t flags = 0;
  std::uint8_t count = 0;
  std::array<std::span<const std::uint8_t>, NetworkIdentity::kMaxBehaviours> blocks{};
  bool headRead = false;  // Read got as far as the count (the network id is known)

  void Write(NetWriter& out) const;
  bool Read(NetReader& in);
  // Where the flags byte sits in a payload, so one body can go to every connection
  // with its own flags.
  static std::size_t FlagsOffset(std::size_t templateNameBytes) { return 4 + 4 + 2 + templateNameBytes + 7 * 4; }
};

// Destroy: u32 netId.
struct DestroyMessage {
  std::uint32_t netId = 0;
  void Write(NetWriter& out) const;
  bool Read(NetReader& in);
};

// Update: u32 netId, u8 count, count x (u8 behaviour index, u16 length, delta block).
struct UpdateMessage {
  struct Block {
    std::uint8_t index = 0;
    std::span<const std::uint8_t> bytes;
  };
  std::uint32_t netId = 0;
  std::uint8_t count = 0;
  std::array<Block, NetworkIdentity::kMaxBehaviours> blocks{};
  bool headRead = false;  // Read got as far as the count

  void Write(NetWriter& out) const;
  bool Read(NetReader& in);
};

// Command and Rpc: u32 netId, u8 behaviour index, u32 call id, the argument block (the
// rest of the payload).
struct CallMessage {
  std::uint32_t netId = 0;
  std::uint8_t behaviour = 0;
  std::uint32_t callId = 0;
  std::span<const std::uint8_t> args;
  void Write(NetWriter& out) const;
  // Reads the header; the reader is left at the arguments.
  bool ReadHeader(NetReader& in);
};

// Token: the 16-byte rejoin token, u8 flags.
struct TokenMessage {
  static constexpr std::uint8_t kHandedBack = 1;  // the player object that follows is the one from before
  RejoinTokens::Token token{};
  std::uint8_t flags = 0;
  void Write(NetWriter& out) const;
  bool Read(NetReader& in);
};

// Rejoin: the 16-byte rejoin token.
struct RejoinMessage {
  RejoinTokens::Token token{};
  void Write(NetWriter& out) const;
  bool Read(NetReader& in);
};

}  // namespace vq
