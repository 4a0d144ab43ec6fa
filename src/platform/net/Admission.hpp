#pragma once
// The server's connections, and who gets in and stays. A joiner is accepted and told
// the online scene; it must say Ready within the ready time, or it is dropped; at a
// crowded door, joiners idle beyond a normal load give way, the longest idle first
// (NetworkManager::Settings). At its Ready a joiner that showed a rejoin token gets
// its parked player object back, or waits while the token's old connection is still
// there. A ready connection that drops without a goodbye has its objects parked for
// the rejoin time; they go when it is over. A refused connection is closed after this
// frame's messages to it are out, and one that keeps sending bad input is cut off.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Protocol.hpp"
#include "ServerConnection.hpp"
#include "platform/net/NetReader.hpp"
#include "platform/net/RejoinTokens.hpp"
#include "platform/net/Transport.hpp"

namespace vq {

class BadInputLog;
class Device;
class NetworkManager;
class Replication;

class Admission {
 public:
  Admission(NetworkManager& net, Device& device, Replication& replication, BadInputLog& badInput);

  // A session starts (a fresh rejoin book), gets the host's own client, or ends.
  void StartSession(double rejoinSeconds);
  void AddLocal();
  void Clear();

  std::vector<std::unique_ptr<ServerConnection>>& all() { return connections_; }
  const std::vector<std::unique_ptr<ServerConnection>>& all() const { return connections_; }
  ServerConnection* Find(ConnectionId id);
  const ServerConnection* Find(ConnectionId id) const;
  ServerConnection* FindByTransport(TransportConnection id);
  std::size_t parked() const { return rejoinBook_.parked(); }
  // Remote connections now, ready or not.
  int remoteCount() const;

  // The transport's news.
  void Accept(const TransportEvent& event);
  void Lose(ServerConnection& connection, bool goodbye);
  // Each frame: before the messages are read (last frame's refused commands are
  // reported), and after (the door, the ready time, the parked objects' time).
  void BeginFrame();
  void Tend();
  // A command from the connection: false when it is over this frame's bound.
  bool TakeCommand(ServerConnection& connection);

  // A joiner's messages.
  void OnReady(ServerConnection& connection);
  void OnRejoin(ServerConnection& connection, NetReader& reader);

  // The server's messages: queued per connection (packed up to flushBytes), handed to
  // the transport at the frame's end.
  void Send(ServerConnection& connection, MessageId id, std::span<const std::uint8_t> payload);
  void SendToReady(MessageId id, std::span<const std::uint8_t> payload, bool includeLocal);
  void FlushAll();

  void Remove(ConnectionId id);
  void CutOff(ConnectionId id, std::string_view reason);
  void CloseAfterFlush(ConnectionId id, std::string_view reason);
  // End of frame: the connections closing after their messages, now they are out.
  void CloseFlushed();

 private:
  void Welcome(ServerConnection& connection, bool handedBack);
  bool TokenHeldByAnother(const RejoinTokens::Token& token, ConnectionId asking) const;
  void MakeRoomAtTheDoor();
  void DropNotReadyInTime();
  void ExpireParked();
  void Flush(ServerConnection& connection);

  NetworkManager& net_;
  Device& device_;
  Replication& replication_;
  BadInputLog& badInput_;
  std::vector<std::unique_ptr<ServerConnection>> connections_;
  std::vector<ConnectionId> closing_;
  RejoinTokens rejoinBook_;
};

}  // namespace vq
