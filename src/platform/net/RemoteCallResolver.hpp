#pragma once
// Runs received commands (on the server) and client RPCs (on a client). The call
// header, u32 network id, u8 behaviour index, u32 call id, is read once and checked:
// the call is known, travels this way, names a live object, comes from the object's
// owner (commands that need authority) and targets a behaviour of the call's class.
// Only then are the arguments decoded and the handler run.
#include "platform/net/NetReader.hpp"
#include "platform/net/NetworkTypes.hpp"

namespace vq {

class BadInputLog;
class NetIdResolver;

class RemoteCallResolver {
 public:
  RemoteCallResolver(const NetIdResolver& objects, BadInputLog& badInput) : objects_(objects), badInput_(badInput) {}

  // `message`: Command or Rpc, as framed. `onServer`: this side is the server, and
  // `from` the connection the message came from (kNoConnection on a client).
  void Receive(MessageId message, bool onServer, ConnectionId from, NetReader& reader);

 private:
  const NetIdResolver& objects_;
  BadInputLog& badInput_;
};

}  // namespace vq
