#pragma once
// One client as the server sees it: the host's own (local) or a remote one.
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/Transport.hpp"
#include "platform/runtime/Ref.hpp"

namespace vq {

struct ServerConnection {
  ConnectionId id = kNoConnection;
  TransportConnection transportId = 0;
  bool local = false;
  bool ready = false;  // the online scene is loaded: it receives objects and state
  NetWriter out;       // this frame's messages to the connection
  Ref<NetworkIdentity> player;
  double joinedAt = 0.0;  // unscaled seconds; a connection not ready soon after is dropped
  // Commands taken this frame, and those refused for being over the frame's bound.
  int commandsThisFrame = 0;
  std::uint64_t commandsRefused = 0;
};

}  // namespace vq
