/*
 * Takes one received call from payload to handler. Receive reads the header, looks the call up in
 * the global registry and runs a chain of checks, reporting and dropping the message at the first
 * that fails. While a command's handler runs, the command and its sender are kept in running_ and
 * runningFrom_, which is how RefuseRunning knows whom to charge.
 */
#include "RemoteCallResolver.hpp"

#include "BadInputLog.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/RemoteCalls.hpp"

namespace vq {

void RemoteCallResolver::Receive(MessageId framed, bool onServer, ConnectionId from, NetReader& reader) {
  const Sender sender{from};
  const char* what = framed == MessageId::Command ? "a Command" : "an Rpc";
  CallMessage message;
  if (!message.ReadHeader(reader)) {
    badInput_.Drop(from, "{} message from {}: {}", what, sender, reader.error());
    return;
  }
  const std::uint32_t netId = message.netId, callId = message.callId;
  const std::uint8_t index = message.behaviour;
  const RemoteCall* call = RemoteCallRegistry::Global().Find(callId);
  if (!call) {
    badInput_.Drop(from, "{} from {}: unknown call id {:#010x}", what, sender, callId);
    return;
  }
  // A command reaching a client, or an RPC reaching the server, is our own side's
  // mistake (or a forged one): said plainly, as an error.
  const RemoteCallKind runsHere = onServer ? RemoteCallKind::Command : RemoteCallKind::ClientRpc;
  if (call->kind != runsHere) {
    if (onServer)
      badInput_.DropAsError(from, "RPC {} called on server.", call->name);
    else
      badInput_.DropAsError(from, "Command {} called on client.", call->name);
    return;
  }
  const MessageId framedAs = onServer ? MessageId::Command : MessageId::Rpc;
  // The call id and the frame's message id are set separately by the sender: a command's id inside
  // an Rpc frame passes the kind check on a server and stops here.
  if (framed != framedAs) {
    badInput_.Drop(from, "{} from {}: sent the wrong way", call->qualifiedName(), sender);
    return;
  }
  const char* kind = onServer ? "command" : "RPC";
  NetworkIdentity* identity = objects_.ResolveNetId(netId);
  if (!identity) {
    badInput_.Drop(from, "{} {} from {}: network id {} is unknown", kind, call->name, sender, netId);
    return;
  }
  if (onServer && call->requiresAuthority && identity->ownerConnection() != from) {
    badInput_.Drop(from, "{} {} from {}: it does not own network id {}", kind, call->name, sender, netId);
    return;
  }
  NetworkBehaviour* behaviour = identity->behaviour(index);
  // The index comes from the message, so it may point at a behaviour of another class, whose call
  // members are not the ones this call describes.
  if (!behaviour || behaviour->networkClassName() != call->className) {
    badInput_.Drop(from, "{} {} from {}: behaviour {} of network id {} is not a {}", kind, call->qualifiedName(),
                   sender, index, netId, call->className);
    return;
  }
  // Kept and put back afterwards, so that a call received from inside a handler leaves the outer
  // command current again. A client sets neither field.
  const RemoteCall* outer = running_;
  const ConnectionId outerFrom = runningFrom_;
  if (onServer) {
    running_ = call;
    runningFrom_ = from;
  }
  const bool ran = behaviour->InvokeCall(*call, reader);
  running_ = outer;
  runningFrom_ = outerFrom;
  if (!ran) badInput_.Drop(from, "{} {} from {}: {}", kind, call->qualifiedName(), sender, reader.error());
}

bool RemoteCallResolver::RefuseRunning(std::string_view reason) {
  if (!running_) return false;
  badInput_.Reject(runningFrom_, "{} from {}: {}", running_->qualifiedName(), Sender{runningFrom_}, reason);
  return true;
}

}  // namespace vq
