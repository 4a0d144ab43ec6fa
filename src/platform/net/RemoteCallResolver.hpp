#pragma once
// Runs received commands (on the server) and client RPCs (on a client). The call
// header, u32 network id, u8 behaviour index, u32 call id, is read once and checked:
// the call is known, travels this way, names a live object, comes from the object's
// owner (commands that need authority) and targets a behaviour of the call's class.
// Only then are the arguments decoded and the handler run.
//
// A handler may refuse a well-formed command that asks for what no honest device
// sends (RefuseRunning): it costs its sender a strike, as a malformed message does.
#include <string_view>

#include "platform/net/NetReader.hpp"
#include "Protocol.hpp"
#include "platform/net/NetworkTypes.hpp"

namespace vq {

class BadInputLog;
class NetIdResolver;
struct RemoteCall;

class RemoteCallResolver {
 public:
  RemoteCallResolver(const NetIdResolver& objects, BadInputLog& badInput) : objects_(objects), badInput_(badInput) {}

  // `message`: Command or Rpc, as framed. `onServer`: this side is the server, and
  // `from` the connection the message came from (kNoConnection on a client).
  void Receive(MessageId message, bool onServer, ConnectionId from, NetReader& reader);

  // The command whose handler runs now refuses what it was asked: a strike against its
  // sender and a line within the sender's budget. False when no command is running.
  bool RefuseRunning(std::string_view reason);

 private:
  const NetIdResolver& objects_;
  BadInputLog& badInput_;
  // The command being run on the server, and who sent it.
  const RemoteCall* running_ = nullptr;
  ConnectionId runningFrom_ = kNoConnection;
};

}  // namespace vq
