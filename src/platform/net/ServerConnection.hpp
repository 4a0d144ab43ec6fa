#pragma once
// One client as the server sees it: the host's own (local) or a remote one.
#include <optional>
#include <string>

#include "platform/net/NetWriter.hpp"
#include "platform/net/RejoinTokens.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/Transport.hpp"
#include "platform/runtime/Ref.hpp"

namespace vq {

struct ServerConnection {
  ConnectionId id = kNoConnection;
  TransportConnection transportId = 0;
  bool local = false;
  std::string address;  // the other end's, without its port
  bool ready = false;   // the online scene is loaded: it receives objects and state
  NetWriter out;        // this frame's messages to the connection
  Ref<NetworkIdentity> player;
  double joinedAt = 0.0;  // unscaled seconds; a connection not ready soon after is dropped
  // The rejoin token this connection was given when it came in, and the one it showed
  // while joining (checked at its Ready). A Ready waits while the holder of the shown
  // token is still connected: a drop the host has not noticed yet.
  std::optional<RejoinTokens::Token> token;
  std::optional<RejoinTokens::Token> presented;
  bool readyWaiting = false;

  // Commands taken this frame, and those refused for being over the frame's bound.
  int commandsThisFrame = 0;
  std::uint64_t commandsRefused = 0;
};

}  // namespace vq
