#pragma once
// A pure client's link to its host: connecting (within the connect time), loading the
// scene the host names and saying Ready, the messages to the host, and the way back
// after a drop. The rejoin token the host hands out is kept in memory, for that host
// only, and shown just before the Ready; when the link drops (no goodbye) while it
// holds one, the client keeps the scene and tries the same host again at once and
// then every `reconnectInterval`, until `rejoinSeconds` after the first drop.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Protocol.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/net/RejoinTokens.hpp"
#include "platform/net/Transport.hpp"

namespace vq {

class BadInputLog;
class Device;
class Replication;

class ClientLink {
 public:
  ClientLink(NetworkManager& net, Device& device, Replication& replication, BadInputLog& badInput);

  bool Start(const NetAddress& address);
  // Leaving on purpose: says goodbye, and forgets the token (of no more use).
  void Leave();
  // Once a frame: the transport's news, the retries and the connect time.
  void Poll();
  // The frame's messages go out.
  void Flush();
  void Send(MessageId id, std::span<const std::uint8_t> payload);
  // A scene finished loading: the one the host named means Ready.
  void SceneLoaded();
  void OnScene(NetReader& reader);
  void OnToken(NetReader& reader);

  NetworkManager::RejoinState rejoinState() const { return rejoinState_; }
  TransportStats stats() const { return transport_ ? transport_->stats() : TransportStats{}; }

 private:
  bool Open();
  // The queued messages to the transport (packed up to flushBytes).
  void HandOver();
  bool CanRejoin() const;
  void Ready();
  void BeginReconnect();
  void RetryLater(std::string_view why);
  void End(const char* reason);

  NetworkManager& net_;
  Device& device_;
  Replication& replication_;
  BadInputLog& badInput_;
  std::unique_ptr<ClientTransport> transport_;
  NetWriter out_;  // this frame's messages to the host
  NetAddress host_;
  std::string expectedScene_;
  double connectStartedAt_ = 0.0;
  // The token the host gave this device, for that host only; memory only.
  std::optional<RejoinTokens::Token> token_;
  NetAddress tokenHost_;
  bool tokenShown_ = false;  // this session's joining showed the token
  NetworkManager::RejoinState rejoinState_ = NetworkManager::RejoinState::None;
  double reconnectUntil_ = 0.0;
  double nextTryAt_ = 0.0;
};

}  // namespace vq
