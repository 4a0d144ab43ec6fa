#include "platform/net/NetworkManager.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "BadInputLog.hpp"
#include "MessageSplitter.hpp"
#include "RemoteCallResolver.hpp"
#include "Replication.hpp"
#include "ServerConnection.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

NetworkManager::NetworkManager(Device& device)
    : device_(device),
      badInput_(std::make_unique<BadInputLog>(device.log(), device.clock(), traffic_.messagesDropped)),
      replication_(std::make_unique<Replication>(*this, device, *badInput_)),
      calls_(std::make_unique<RemoteCallResolver>(*this, *badInput_)) {
  device_.AddSystem(*this);
}

NetworkManager::~NetworkManager() {
  device_.RemoveSystem(*this);
  client_.reset();
  server_.reset();
}

NetworkManager& NetworkManager::Of(Device& device) { return device.Get<NetworkManager>(); }
NetworkManager& NetworkManager::Current() { return Of(Device::Current()); }

// ---- Sessions -------------------------------------------------------------------

bool NetworkManager::OpenServer() {
  if (serverActive()) {
    device_.log().Warning("The server is already running");
    return false;
  }
  if (!transport_) {
    device_.log().Error("The server can't start: no network transport is set");
    return false;
  }
  std::string error;
  server_ = transport_->Listen(settings.port, settings.maxConnections + std::max(0, settings.spareConnections), error);
  if (!server_) {
    device_.log().Error("The server can't start on port {}: {}", settings.port, error);
    return false;
  }
  mode_ = Mode::Server;
  replication_->StartSession();
  rejoinBook_ = RejoinTokens(static_cast<double>(settings.rejoinSeconds));
  device_.log().Info("Server started on port {}", settings.port);
  return true;
}

void NetworkManager::EnterOnlineScene() {
  if (!settings.onlineScene.empty() && device_.scenes().Contains(settings.onlineScene)) {
    device_.scenes().Load(settings.onlineScene);  // SceneLoaded spawns its objects
    return;
  }
  if (!settings.onlineScene.empty())
    device_.log().Error("Online scene \"{}\" is not registered; staying in \"{}\"", settings.onlineScene,
                        device_.scenes().activeSceneName());
  replication_->SpawnSceneObjects();
  if (isHost()) ClientReadyForScene();
}

bool NetworkManager::StartServer() {
  if (!OpenServer()) return false;
  EnterOnlineScene();
  return true;
}

bool NetworkManager::StartHost() {
  if (clientActive()) {
    device_.log().Warning("The host can't start: a client is already running on this device");
    return false;
  }
  if (!OpenServer()) return false;
  // The local client and its connection exist before the scene loads, so that the
  // scene's first frame already sees a host.
  mode_ = Mode::HostLoading;
  auto local = std::make_unique<ServerConnection>();
  local->id = kLocalConnection;
  local->local = true;
  connections_.push_back(std::move(local));
  if (onServerConnect) onServerConnect(kLocalConnection);
  if (onClientConnect) onClientConnect();
  EnterOnlineScene();
  return true;
}

bool NetworkManager::StartClient(std::string_view addressOrUri) {
  auto address = ParseNetAddress(addressOrUri, settings.port);
  if (!address) {
    device_.log().Error("\"{}\" is not a host address (expected host[:port] or velquor://host[:port])", addressOrUri);
    return false;
  }
  return StartClient(*address);
}

bool NetworkManager::StartClient(const NetAddress& address) {
  if (mode_ != Mode::Off) {
    device_.log().Warning("The client can't start: a session is already running on this device");
    return false;
  }
  if (!transport_) {
    device_.log().Error("The client can't start: no network transport is set");
    return false;
  }
  serverAddress_ = address;
  // A token is good with the host that gave it only.
  if (rejoinToken_ && (tokenHost_.host != address.host || tokenHost_.port != address.port)) rejoinToken_.reset();
  rejoinState_ = RejoinState::None;
  return OpenClientLink();
}

bool NetworkManager::OpenClientLink() {
  std::string error;
  client_ = transport_->Connect(serverAddress_.host, serverAddress_.port, error);
  if (!client_) {
    device_.log().Error("Couldn't connect to {}: {}", serverAddress_.ToString(), error);
    return false;
  }
  mode_ = Mode::Connecting;
  tokenShown_ = false;
  connectStartedAt_ = device_.clock().unscaledTime();
  device_.log().Info("Connecting to {}", serverAddress_.ToString());
  return true;
}

bool NetworkManager::CanRejoin() const { return rejoinToken_.has_value() && settings.rejoinSeconds > 0.0f; }

void NetworkManager::BeginReconnect() {
  const double now = device_.clock().unscaledTime();
  client_.reset();
  clientOut_.Clear();
  expectedScene_.clear();
  badInput_->ForgetAll();
  // The copies go; the scene stays, its networked objects waiting for the host again.
  replication_->ClearObjects();
  replication_->DeactivateSceneObjects();
  mode_ = Mode::Connecting;
  // The grace is counted from the first drop, however many tries fail after it.
  if (rejoinState_ != RejoinState::Reconnecting) {
    reconnectUntil_ = now + static_cast<double>(settings.rejoinSeconds);
    device_.log().Warning("Lost the connection to the host; trying to get back in for {} s", settings.rejoinSeconds);
  }
  rejoinState_ = RejoinState::Reconnecting;
  nextTryAt_ = now;
}

void NetworkManager::RetryLater(std::string_view why) {
  client_.reset();
  mode_ = Mode::Connecting;
  nextTryAt_ = device_.clock().unscaledTime() + static_cast<double>(settings.reconnectInterval);
  device_.log().Info("No way back to {} yet ({}); trying again", serverAddress_.ToString(), why);
}

void NetworkManager::StopClient() {
  if (!clientActive()) return;
  if (isHost()) {
    StopHost();  // the host's client does not run without its server
    return;
  }
  // Leaving on purpose (the transport says goodbye): the host removes its player
  // object at once, and the token is of no more use.
  rejoinToken_.reset();
  EndClientSession(nullptr);
}

void NetworkManager::EndClientSession(const char* reason) {
  client_.reset();  // says goodbye when the link is still up
  mode_ = Mode::Off;
  rejoinState_ = RejoinState::None;
  badInput_->ForgetAll();
  clientOut_.Clear();
  expectedScene_.clear();
  replication_->ClearObjects();
  if (reason)
    device_.log().Warning("{}", reason);
  else
    device_.log().Info("Client stopped");
  if (onClientDisconnect) onClientDisconnect();
  LoadOfflineScene();
}

void NetworkManager::StopServer() {
  if (!serverActive()) return;
  const bool hadLocalClient = isHost();
  rejoinBook_.Clear();
  // Off first: objects destroyed from here on are not announced to anybody.
  mode_ = Mode::Off;
  localToServer_.Clear();
  badInput_->ForgetAll();
  server_.reset();  // disconnects every remote client
  connections_.clear();
  replication_->ClearObjects();
  device_.log().Info("Server stopped");
  if (hadLocalClient && onClientDisconnect) onClientDisconnect();
  LoadOfflineScene();
}

void NetworkManager::StopHost() {
  if (serverActive())
    StopServer();
  else
    StopClient();
}

void NetworkManager::LoadOfflineScene() {
  if (settings.offlineScene.empty()) return;
  if (!device_.scenes().Contains(settings.offlineScene)) {
    device_.log().Error("Offline scene \"{}\" is not registered", settings.offlineScene);
    return;
  }
  device_.scenes().Load(settings.offlineScene);
}

// ---- Objects --------------------------------------------------------------------

void NetworkManager::RegisterIdentity(NetworkIdentity& identity) { replication_->Register(identity); }
void NetworkManager::UnregisterIdentity(NetworkIdentity& identity) { replication_->Unregister(identity); }
NetworkIdentity* NetworkManager::FindIdentity(std::uint32_t netId) const { return replication_->Find(netId); }
std::size_t NetworkManager::spawnedCount() const { return replication_->spawnedCount(); }

GameObject* NetworkManager::SpawnFromTemplate(std::string_view templateName, const glm::vec3& position,
                                              const glm::quat& rotation, ConnectionId owner) {
  return replication_->SpawnFromTemplate(templateName, position, rotation, owner);
}

bool NetworkManager::Spawn(GameObject& object, ConnectionId owner) { return replication_->Spawn(object, owner); }

// ---- Connections ----------------------------------------------------------------

NetworkIdentity* NetworkManager::playerOf(ConnectionId connection) const {
  for (const auto& c : connections_)
    if (c->id == connection) return c->player.get();
  return nullptr;
}

std::vector<ConnectionId> NetworkManager::connections() const {
  std::vector<ConnectionId> out;
  for (const auto& c : connections_) out.push_back(c->id);
  return out;
}

ServerConnection* NetworkManager::FindConnection(ConnectionId id) {
  for (auto& c : connections_)
    if (c->id == id) return c.get();
  return nullptr;
}

ServerConnection* NetworkManager::FindByTransport(TransportConnection id) {
  for (auto& c : connections_)
    if (!c->local && c->transportId == id) return c.get();
  return nullptr;
}

void NetworkManager::AcceptConnection(TransportConnection id) {
  const int remote = static_cast<int>(connections_.size()) - (isHost() ? 1 : 0);
  if (remote >= settings.maxConnections + std::max(0, settings.spareConnections)) {
    device_.log().Warning("A client was turned away: the server has no free connection");
    server_->Disconnect(id);
    return;
  }
  auto c = std::make_unique<ServerConnection>();
  c->id = id;
  c->transportId = id;
  c->joinedAt = device_.clock().unscaledTime();
  ServerConnection& connection = *c;
  connections_.push_back(std::move(c));
  device_.log().Info("Connection {} joined", connection.id);
  const std::string& scene = settings.onlineScene.empty() ? device_.scenes().activeSceneName() : settings.onlineScene;
  PooledWriter w = NetWriterPool::Local().Take();
  w->WriteString(std::string_view(scene));
  SendToConnection(connection, MessageId::Scene, w->bytes());
  if (onServerConnect) onServerConnect(connection.id);
}

void NetworkManager::RemoveConnection(ConnectionId id) {
  // The leaving device's objects (its player object) are destroyed everywhere.
  replication_->DestroyOwnedBy(id);
  badInput_->Forget(id);
  connections_.erase(
      std::remove_if(connections_.begin(), connections_.end(), [&](const auto& c) { return c->id == id; }),
      connections_.end());
  if (onServerDisconnect) onServerDisconnect(id);
}

void NetworkManager::CutOff(ConnectionId id, std::string_view reason) {
  ServerConnection* c = FindConnection(id);
  if (!c || c->local) return;
  badInput_->Notice("Connection {} is cut off: {}", id, reason);
  if (server_) server_->Disconnect(c->transportId);
  RemoveConnection(id);
}

void NetworkManager::CloseAfterFlush(ConnectionId id, std::string_view reason) {
  const ServerConnection* c = FindConnection(id);
  if (!c || c->local || std::find(closing_.begin(), closing_.end(), id) != closing_.end()) return;
  device_.log().Info("Closing connection {} after this frame: {}", id, reason);
  closing_.push_back(id);
}

void NetworkManager::LoseConnection(ServerConnection& connection, bool goodbye) {
  const ConnectionId id = connection.id;
  NetworkIdentity* player = connection.player.get();
  if (connection.ready && !goodbye && connection.token && settings.rejoinSeconds > 0.0f) {
    std::vector<std::uint8_t> record = replication_->ParkOwnedBy(id, player);
    if (!record.empty()) {
      const RejoinTokens::Token token = *connection.token;
      rejoinBook_.Park(token, std::move(record), device_.clock().unscaledTime());
      device_.log().Info("Connection {} was lost; its player object waits {} s for it to come back", id,
                         settings.rejoinSeconds);
      if (player && player->parked() && onPlayerParked) onPlayerParked(*player);
      RemoveConnection(id);
      // A device that came back before its old connection was noticed gone waits no more.
      for (auto& c : connections_)
        if (c->readyWaiting && c->presented == token) {
          c->readyWaiting = false;
          OnReady(*c);
          break;
        }
      return;
    }
  }
  RemoveConnection(id);
}

void NetworkManager::ExpireParkedPlayers() {
  if (rejoinBook_.parked() == 0) return;
  for (const RejoinTokens::Expired& gone : rejoinBook_.Expire(device_.clock().unscaledTime())) {
    device_.log().Info("A parked player object is removed: its device did not come back within {} s",
                       settings.rejoinSeconds);
    replication_->DestroyParked(gone.record);
  }
}

bool NetworkManager::TokenHeldByAnother(const RejoinTokens::Token& token, ConnectionId asking) const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [&](const auto& c) { return c->id != asking && c->token == token; });
}

void NetworkManager::DropConnectionsNotReadyInTime() {
  const double now = device_.clock().unscaledTime();
  auto late = [&](const auto& c) {
    return !c->local && !c->ready && now - c->joinedAt > static_cast<double>(settings.readyTimeout);
  };
  for (auto it = std::find_if(connections_.begin(), connections_.end(), late); it != connections_.end();
       it = std::find_if(connections_.begin(), connections_.end(), late)) {
    const ConnectionId id = (*it)->id;
    badInput_->Notice("Dropped connection {}: it joined but was not ready within {} s", id, settings.readyTimeout);
    // A device still waiting for its player object from before is let go without a
    // goodbye, so it tries again; anybody else is sent away.
    if (server_ && (*it)->readyWaiting)
      server_->Drop((*it)->transportId);
    else if (server_)
      server_->Disconnect((*it)->transportId);
    RemoveConnection(id);
  }
}

void NetworkManager::ReportRefusedCommands() {
  for (auto& c : connections_) {
    if (c->commandsRefused > 0)
      badInput_->Refuse(c->id, c->commandsRefused, "{} commands from connection {}: over {} in one frame",
                        c->commandsRefused, c->id, settings.maxCommandsPerFrame);
    c->commandsRefused = 0;
    c->commandsThisFrame = 0;
  }
}

TransportStats NetworkManager::transportStats() const {
  TransportStats total;
  for (const TransportStats& s :
       {server_ ? server_->stats() : TransportStats{}, client_ ? client_->stats() : TransportStats{}}) {
    total.bytesSent += s.bytesSent;
    total.bytesReceived += s.bytesReceived;
    total.packetsSent += s.packetsSent;
    total.packetsReceived += s.packetsReceived;
  }
  return total;
}

// ---- Scenes ---------------------------------------------------------------------

void NetworkManager::SceneUnloading() {
  // A pure client's copies go with the scene; the server's objects end their own way.
  if (isPureClient()) replication_->ForgetSpawned();
}

void NetworkManager::SceneLoaded() {
  replication_->CollectSceneObjects();
  if (serverActive()) {
    replication_->SpawnSceneObjects();
    if (mode_ == Mode::HostLoading) ClientReadyForScene();
  } else if (isPureClient()) {
    // Scene objects wait, inactive, until the host spawns them.
    replication_->DeactivateSceneObjects();
    if (clientConnected() && device_.scenes().activeSceneName() == expectedScene_) ClientReadyForScene();
  }
}

void NetworkManager::ClientReadyForScene() {
  if (isHost()) {
    mode_ = Mode::Host;
    if (ServerConnection* local = FindConnection(kLocalConnection)) replication_->WelcomeReadyConnection(*local);
    return;
  }
  mode_ = Mode::Client;
  // A device the host knows from before shows its token first.
  if (rejoinToken_) {
    SendToClient(MessageId::Rejoin, *rejoinToken_);
    tokenShown_ = true;
  }
  SendToClient(MessageId::Ready, {});
}

// ---- Sending --------------------------------------------------------------------

void NetworkManager::AppendMessage(NetWriter& out, MessageId id, std::span<const std::uint8_t> payload) {
  out.WriteUInt8(static_cast<std::uint8_t>(id));
  out.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  out.WriteBytes(payload);
  ++traffic_.messagesSent;
}

namespace {

bool FitsInAMessage(Log& log, MessageId id, std::span<const std::uint8_t> payload) {
  if (payload.size() <= 0xFFFF) return true;
  log.Error("A {} message of {} bytes is too large to send", MessageName(static_cast<std::uint8_t>(id)),
            payload.size());
  return false;
}

}  // namespace

void NetworkManager::SendToConnection(ServerConnection& connection, MessageId id,
                                      std::span<const std::uint8_t> payload) {
  if (!FitsInAMessage(device_.log(), id, payload)) return;
  if (!connection.local && connection.out.size() + kMessageHeaderBytes + payload.size() > settings.flushBytes)
    FlushConnection(connection);
  AppendMessage(connection.out, id, payload);
}

void NetworkManager::SendToClient(MessageId id, std::span<const std::uint8_t> payload) {
  if (!FitsInAMessage(device_.log(), id, payload)) return;
  if (isHost()) {
    AppendMessage(localToServer_, id, payload);
    return;
  }
  if (clientOut_.size() + kMessageHeaderBytes + payload.size() > settings.flushBytes) FlushClient();
  AppendMessage(clientOut_, id, payload);
}

void NetworkManager::SendToReadyClients(MessageId id, std::span<const std::uint8_t> payload, bool includeLocal) {
  for (auto& c : connections_)
    if (c->ready && (includeLocal || !c->local)) SendToConnection(*c, id, payload);
}

void NetworkManager::FlushConnection(ServerConnection& connection) {
  if (connection.out.size() == 0 || connection.local || !server_) return;
  server_->Send(connection.transportId, connection.out.bytes());
  traffic_.bytesSent += connection.out.size();
  connection.out.Clear();
}

void NetworkManager::FlushClient() {
  if (clientOut_.size() == 0 || !client_) return;
  client_->Send(clientOut_.bytes());
  traffic_.bytesSent += clientOut_.size();
  clientOut_.Clear();
}

void NetworkManager::SendCall(NetworkBehaviour& behaviour, const RemoteCall& call, const NetWriter& args) {
  NetworkIdentity* identity = behaviour.identity();
  const bool command = call.kind == RemoteCallKind::Command;
  if (command) {
    if (!clientActive()) {
      device_.log().Warning("Command {} not sent: no client is active on this device", call.name);
      return;
    }
    if (!clientReady()) {
      device_.log().Warning("Command {} not sent: this device is not connected and ready", call.name);
      return;
    }
  } else if (!serverActive()) {
    device_.log().Warning("RPC {} not sent: no server is active on this device", call.name);
    return;
  }
  if (!identity || identity->netId() == 0) {
    device_.log().Warning("{} {} not sent: the object is not spawned", command ? "Command" : "RPC", call.name);
    return;
  }
  if (command && call.requiresAuthority && !identity->hasAuthority()) {
    device_.log().Warning("Command {} not sent: this device has no authority over network id {}", call.name,
                          identity->netId());
    return;
  }
  PooledWriter message = NetWriterPool::Local().Take();
  message->WriteUInt32(identity->netId());
  message->WriteUInt8(static_cast<std::uint8_t>(behaviour.behaviourIndex()));
  message->WriteUInt32(call.id);
  message->WriteBytes(args.bytes());
  if (command)
    SendToClient(MessageId::Command, message->bytes());
  else
    SendToReadyClients(MessageId::Rpc, message->bytes(), true);
}

void NetworkManager::RefuseCommand(std::string_view reason) {
  if (!calls_->RefuseRunning(reason)) device_.log().Warning("Refused: {}", reason);
}

// ---- Frame ----------------------------------------------------------------------

void NetworkManager::BeginFrame() {
  if (serverActive()) ServerPoll();
  if (clientActive()) ClientPoll();
}

void NetworkManager::ServerPoll() {
  ReportRefusedCommands();
  if (server_) server_->Recycle(events_);
  events_.clear();
  if (server_) server_->Poll(events_);
  for (TransportEvent& e : events_) {
    if (!serverActive()) break;
    switch (e.kind) {
      case TransportEvent::Kind::Connected:
        AcceptConnection(e.connection);
        break;
      case TransportEvent::Kind::Disconnected:
        if (ServerConnection* c = FindByTransport(e.connection)) {
          device_.log().Info("Connection {} left", c->id);
          LoseConnection(*c, e.goodbye);
        }
        break;
      case TransportEvent::Kind::Data:
        traffic_.bytesReceived += e.data.size();
        if (ServerConnection* c = FindByTransport(e.connection)) ReceivePacket(Side::Server, c->id, e.data);
        break;
      case TransportEvent::Kind::Refused:
        badInput_->Notice("Dropped {}", std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()));
        break;
    }
  }
  if (serverActive()) {
    DropConnectionsNotReadyInTime();
    ExpireParkedPlayers();
  }
  // The host's own client's messages of the last frame, through the same decoder.
  if (serverActive() && localToServer_.size() > 0) {
    PooledWriter packet = NetWriterPool::Local().Take();
    packet->WriteBytes(localToServer_.bytes());
    localToServer_.Clear();
    ReceivePacket(Side::Server, kLocalConnection, packet->bytes());
  }
}

void NetworkManager::ClientPoll() {
  if (isHost()) {
    ServerConnection* local = FindConnection(kLocalConnection);
    if (local && local->out.size() > 0) {
      PooledWriter packet = NetWriterPool::Local().Take();
      packet->WriteBytes(local->out.bytes());
      local->out.Clear();
      ReceivePacket(Side::Client, kNoConnection, packet->bytes());
    }
    return;
  }
  const double now = device_.clock().unscaledTime();
  if (rejoinState_ == RejoinState::Reconnecting && !client_) {
    if (now >= reconnectUntil_) {
      EndClientSession(
          fmt::format("Couldn't get back to {} within {} s", serverAddress_.ToString(), settings.rejoinSeconds)
              .c_str());
      return;
    }
    if (now < nextTryAt_) return;
    // A transport that cannot even start a try waits its turn like a failed one.
    nextTryAt_ = now + static_cast<double>(settings.reconnectInterval);
    if (!OpenClientLink()) return;
  }
  if (client_) client_->Recycle(events_);
  events_.clear();
  if (client_) client_->Poll(events_);
  for (TransportEvent& e : events_) {
    if (!isPureClient()) return;
    switch (e.kind) {
      case TransportEvent::Kind::Connected:
        mode_ = Mode::Loading;
        device_.log().Info("Connected to {}", serverAddress_.ToString());
        if (onClientConnect) onClientConnect();
        break;
      case TransportEvent::Kind::Disconnected:
        if (e.goodbye) rejoinToken_.reset();  // the host closed on purpose: no way back
        if (clientConnected() && CanRejoin())
          BeginReconnect();
        else if (rejoinState_ == RejoinState::Reconnecting && !e.goodbye)
          RetryLater(clientConnected() ? "the link dropped again" : "no answer");
        else if (clientConnected())
          EndClientSession("Lost the connection to the host");
        else
          EndClientSession(("Couldn't connect to " + serverAddress_.ToString()).c_str());
        return;
      case TransportEvent::Kind::Data:
        traffic_.bytesReceived += e.data.size();
        ReceivePacket(Side::Client, kNoConnection, e.data);
        break;
      case TransportEvent::Kind::Refused:
        break;
    }
  }
  if (mode_ == Mode::Connecting && client_ && now - connectStartedAt_ > settings.connectTimeout) {
    if (rejoinState_ == RejoinState::Reconnecting)
      RetryLater("no answer");
    else
      EndClientSession(("Couldn't connect to " + serverAddress_.ToString() + ": no answer").c_str());
  }
}

void NetworkManager::EndFrame() {
  if (serverActive()) {
    replication_->SendDeltas(device_.clock().unscaledTime());
    for (auto& c : connections_) FlushConnection(*c);
    if (server_) server_->Flush();
    // The transports send what was flushed before they close (ENet's close waits for
    // the queued packets; the in-memory link keeps its order).
    for (ConnectionId id : closing_)
      if (ServerConnection* c = FindConnection(id)) {
        if (server_) server_->Disconnect(c->transportId);
        RemoveConnection(id);
      }
    closing_.clear();
  }
  if (isPureClient()) {
    FlushClient();
    if (client_) client_->Flush();
  }
}

// ---- Receiving ------------------------------------------------------------------

void NetworkManager::ReceiveOnServer(ConnectionId connection, std::span<const std::uint8_t> packet) {
  if (serverActive() && FindConnection(connection)) ReceivePacket(Side::Server, connection, packet);
}

void NetworkManager::ReceiveOnClient(std::span<const std::uint8_t> packet) {
  if (clientActive()) ReceivePacket(Side::Client, kNoConnection, packet);
}

bool NetworkManager::StillReceiving(Side side, ConnectionId from) {
  if (side == Side::Client) return clientActive();
  return serverActive() && FindConnection(from) != nullptr;
}

void NetworkManager::ReceivePacket(Side side, ConnectionId from, std::span<const std::uint8_t> packet) {
  MessageSplitter messages(packet);
  MessageSplitter::Message message;
  badInput_->Unmark();
  while (messages.Next(message)) {
    ++traffic_.messagesReceived;
    NetReader reader(message.payload, this);
    const auto id = static_cast<MessageId>(message.id);
    if (side == Side::Server)
      HandleOnServer(from, id, reader);
    else
      HandleOnClient(id, reader);
    // A message may end the session or the connection; the rest of the packet then has no receiver.
    if (!StillReceiving(side, from)) return;
    // After a malformed message the rest of the packet is not read: one bad packet costs
    // one line and little time, however many messages it holds.
    if (badInput_->marked()) break;
  }
  if (messages.cutShort() && !badInput_->marked())
    badInput_->Drop(from, "the rest of a packet from {}: a message is cut short", Sender{from});
  if (side == Side::Server && from != kLocalConnection && badInput_->OverLimit(from))
    CutOff(from, "it keeps sending malformed messages");
}

void NetworkManager::HandleOnServer(ConnectionId from, MessageId id, NetReader& reader) {
  switch (id) {
    case MessageId::Ready:
      if (ServerConnection* c = FindConnection(from)) {
        if (c->ready || c->readyWaiting)
          badInput_->Drop(from, "a second Ready from connection {}", from);
        else
          OnReady(*c);
      }
      break;
    case MessageId::Rejoin:
      if (ServerConnection* c = FindConnection(from)) OnRejoin(*c, reader);
      break;
    case MessageId::Command:
      if (ServerConnection* c = FindConnection(from); c && ++c->commandsThisFrame > settings.maxCommandsPerFrame) {
        ++c->commandsRefused;  // reported, counted, at the next frame's start
        break;
      }
      calls_->Receive(id, true, from, reader);
      break;
    case MessageId::Rpc:
      calls_->Receive(id, true, from, reader);
      break;
    case MessageId::Scene:
    case MessageId::Spawn:
    case MessageId::Destroy:
    case MessageId::Update:
    case MessageId::Token:
      badInput_->Drop(from, "a {} message from connection {}: only the host sends it",
                      MessageName(static_cast<std::uint8_t>(id)), from);
      break;
    default:
      badInput_->Drop(from, "a message with unknown id {} from connection {}", static_cast<unsigned>(id), from);
      break;
  }
}

void NetworkManager::HandleOnClient(MessageId id, NetReader& reader) {
  // The host's own client shares the server's objects: only RPCs run for it.
  const bool local = isHost();
  switch (id) {
    case MessageId::Command:
    case MessageId::Rpc:
      calls_->Receive(id, false, kNoConnection, reader);
      break;
    case MessageId::Scene:
      if (!local) OnClientScene(reader);
      break;
    case MessageId::Spawn:
      if (!local) replication_->OnSpawn(kNoConnection, reader);
      break;
    case MessageId::Destroy:
      if (!local) replication_->OnDestroy(kNoConnection, reader);
      break;
    case MessageId::Update:
      if (!local) replication_->OnUpdate(kNoConnection, reader);
      break;
    case MessageId::Token:
      if (!local) OnToken(reader);
      break;
    case MessageId::Ready:
    case MessageId::Rejoin:
      badInput_->Drop(kNoConnection, "a {} message from the host: only clients send it",
                      MessageName(static_cast<std::uint8_t>(id)));
      break;
    default:
      badInput_->Drop(kNoConnection, "a message with unknown id {} from the host", static_cast<unsigned>(id));
      break;
  }
}

void NetworkManager::OnReady(ServerConnection& connection) {
  int playing = 0;
  for (const auto& c : connections_) playing += c->ready && !c->local ? 1 : 0;
  if (!connection.local && playing >= settings.maxConnections) {
    device_.log().Warning("A client was turned away: the server has no free connection");
    if (server_) server_->Disconnect(connection.transportId);
    RemoveConnection(connection.id);
    return;
  }
  bool handedBack = false;
  if (connection.presented && !connection.local) {
    const RejoinTokens::Token token = *connection.presented;
    // A peer never takes a player object from a device still connected: the Ready waits
    // until that connection is gone (a drop the host notices late), or the ready time
    // runs out.
    if (TokenHeldByAnother(token, connection.id)) {
      connection.readyWaiting = true;
      device_.log().Info("Connection {} waits: the player object it asks back for is still held by a connection",
                         connection.id);
      return;
    }
    connection.presented.reset();
    if (auto record = rejoinBook_.Redeem(token, device_.clock().unscaledTime())) {
      if (NetworkIdentity* player = replication_->HandBack(*record, connection)) {
        handedBack = true;
        device_.log().Info("Connection {} rejoined: player object {} is back in its hands", connection.id,
                           player->netId());
      }
    }
    if (!handedBack)
      device_.log().Info("Connection {} showed a rejoin token that holds nothing (unknown, used or late): a fresh join",
                         connection.id);
  }
  Welcome(connection, handedBack);
}

void NetworkManager::Welcome(ServerConnection& connection, bool handedBack) {
  if (!connection.local && settings.rejoinSeconds > 0.0f && !settings.playerTemplate.empty()) {
    connection.token = RejoinTokens::MakeToken();
    if (connection.token) {
      PooledWriter w = NetWriterPool::Local().Take();
      w->WriteBytes(*connection.token);
      w->WriteUInt8(handedBack ? 1 : 0);
      SendToConnection(connection, MessageId::Token, w->bytes());
    } else {
      device_.log().Warning("No rejoin token for connection {}: the system's random source failed", connection.id);
    }
  }
  replication_->WelcomeReadyConnection(connection);
}

void NetworkManager::OnRejoin(ServerConnection& connection, NetReader& reader) {
  const ConnectionId from = connection.id;
  std::span<const std::uint8_t> bytes;
  if (!reader.ReadBlock(RejoinTokens::kTokenBytes, bytes) || !reader.atEnd()) {
    badInput_->Drop(from, "a Rejoin from connection {}: {}", from,
                    reader.failed() ? reader.error() : "bytes after the token");
    return;
  }
  // Only a joining device shows a token, once.
  if (connection.local || connection.ready || connection.readyWaiting || connection.presented) {
    badInput_->Drop(from, "a Rejoin from connection {}: it is not joining", from);
    return;
  }
  RejoinTokens::Token token{};
  std::copy(bytes.begin(), bytes.end(), token.begin());
  connection.presented = token;
}

void NetworkManager::OnToken(NetReader& reader) {
  std::span<const std::uint8_t> bytes;
  std::uint8_t flags = 0;
  if (!reader.ReadBlock(RejoinTokens::kTokenBytes, bytes) || !reader.ReadUInt8(flags) || !reader.atEnd()) {
    badInput_->Drop(kNoConnection, "a Token message: {}", reader.failed() ? reader.error() : "bytes after the flags");
    return;
  }
  RejoinTokens::Token token{};
  std::copy(bytes.begin(), bytes.end(), token.begin());
  rejoinToken_ = token;
  tokenHost_ = serverAddress_;
  const bool handedBack = (flags & 1) != 0;
  if (tokenShown_ || rejoinState_ == RejoinState::Reconnecting) {
    rejoinState_ = handedBack ? RejoinState::Rejoined : RejoinState::Fresh;
    device_.log().Info("{}", handedBack
                                 ? "Back in the match with the player object from before"
                                 : "Back in the match with a new player object: the host no longer held the old one");
  }
}

const char* NetworkManager::RejoinStateName(RejoinState state) {
  switch (state) {
    case RejoinState::None:
      return "none";
    case RejoinState::Reconnecting:
      return "reconnecting";
    case RejoinState::Rejoined:
      return "rejoined";
    case RejoinState::Fresh:
      return "fresh";
  }
  return "none";
}

void NetworkManager::OnClientScene(NetReader& reader) {
  NetString scene;
  if (!reader.ReadString(scene) || !reader.atEnd() || !scene) {
    badInput_->Drop(kNoConnection, "a Scene message: {}", reader.failed() ? reader.error() : "no scene name");
    return;
  }
  if (!device_.scenes().Contains(*scene)) {
    EndClientSession(("The host's scene \"" + *scene + "\" is not known on this device").c_str());
    return;
  }
  expectedScene_ = *scene;
  mode_ = Mode::Loading;
  device_.scenes().Load(*scene);  // SceneLoaded tells the host we are ready
}

}  // namespace vq
