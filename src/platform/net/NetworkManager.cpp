#include "platform/net/NetworkManager.hpp"

#include <algorithm>

#include "platform/net/NetWriterPool.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

namespace {

// Spawn flags, per receiving connection.
constexpr std::uint8_t kSpawnOwned = 1;
constexpr std::uint8_t kSpawnLocalPlayer = 2;
// Offset of the flags byte in a Spawn body after the template name: pose is 7 floats.
constexpr std::size_t kPoseBytes = 7 * 4;

}  // namespace

NetworkManager::NetworkManager(Device& device) : device_(device) { device_.AddSystem(*this); }

NetworkManager::~NetworkManager() {
  device_.RemoveSystem(*this);
  client_.reset();
  server_.reset();
}

NetworkManager& NetworkManager::Of(Device& device) { return device.Get<NetworkManager>(); }
NetworkManager& NetworkManager::Current() { return Of(Device::Current()); }

// ---- Sessions -------------------------------------------------------------------

bool NetworkManager::OpenServer() {
  if (serverActive_) {
    device_.log().Warning("The server is already running");
    return false;
  }
  if (!transport_) {
    device_.log().Error("The server can't start: no network transport is set");
    return false;
  }
  std::string error;
  server_ = transport_->Listen(settings.port, settings.maxConnections, error);
  if (!server_) {
    device_.log().Error("The server can't start on port {}: {}", settings.port, error);
    return false;
  }
  serverActive_ = true;
  nextNetId_ = 1;
  playersMade_ = 0;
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
  SpawnSceneObjects();
  if (clientLocal_ && clientActive()) ClientReadyForScene();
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
  clientState_ = ClientState::Connected;
  clientLocal_ = true;
  clientReady_ = false;
  auto local = std::make_unique<Connection>();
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
  if (clientActive() || serverActive_) {
    device_.log().Warning("The client can't start: a session is already running on this device");
    return false;
  }
  if (!transport_) {
    device_.log().Error("The client can't start: no network transport is set");
    return false;
  }
  std::string error;
  client_ = transport_->Connect(address.host, address.port, error);
  if (!client_) {
    device_.log().Error("Couldn't connect to {}: {}", address.ToString(), error);
    return false;
  }
  serverAddress_ = address;
  clientState_ = ClientState::Connecting;
  clientLocal_ = false;
  clientReady_ = false;
  connectStartedAt_ = device_.clock().unscaledTime();
  device_.log().Info("Connecting to {}", address.ToString());
  return true;
}

void NetworkManager::StopClient() {
  if (!clientActive()) return;
  if (clientLocal_) {
    StopHost();  // the host's client does not run without its server
    return;
  }
  EndClientSession(nullptr);
}

void NetworkManager::EndClientSession(const char* reason) {
  client_.reset();  // says goodbye when the link is still up
  clientState_ = ClientState::Off;
  clientReady_ = false;
  clientOut_.Clear();
  expectedScene_.clear();
  ClearClientObjects();
  if (reason) device_.log().Warning("{}", reason);
  else device_.log().Info("Client stopped");
  if (onClientDisconnect) onClientDisconnect();
  LoadOfflineScene();
}

void NetworkManager::StopServer() {
  if (!serverActive_) return;
  const bool hadLocalClient = clientLocal_ && clientActive();
  serverStopping_ = true;
  if (hadLocalClient) {
    clientState_ = ClientState::Off;
    clientLocal_ = false;
    clientReady_ = false;
    localToServer_.Clear();
  }
  server_.reset();  // disconnects every remote client
  connections_.clear();
  ClearServerObjects();
  serverActive_ = false;
  serverStopping_ = false;
  device_.log().Info("Server stopped");
  if (hadLocalClient && onClientDisconnect) onClientDisconnect();
  LoadOfflineScene();
}

void NetworkManager::StopHost() {
  if (serverActive_) StopServer();
  else StopClient();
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

void NetworkManager::RegisterIdentity(NetworkIdentity& identity) {
  if (buildingFromNetwork_) {
    identity.fromTemplate_ = true;
    identity.templateName_ = pendingTemplate_;
  }
  identities_.emplace_back(&identity);
}

void NetworkManager::UnregisterIdentity(NetworkIdentity& identity) {
  const std::uint32_t id = identity.netId_;
  if (id != 0) {
    auto it = spawned_.find(id);
    if (it != spawned_.end() && it->second.raw() == &identity) {
      spawned_.erase(it);
      if (serverActive_ && identity.isServer_ && !serverStopping_) {
        // Destroying on the host removes the copy everywhere.
        PooledWriter w = NetWriterPool::Local().Take();
        w->WriteUInt32(id);
        SendToClientsOf(MessageId::Destroy, w->bytes(), false);
      }
    }
  }
  identities_.erase(std::remove_if(identities_.begin(), identities_.end(),
                                   [&](const Ref<NetworkIdentity>& r) { return !r || r.raw() == &identity; }),
                    identities_.end());
}

NetworkIdentity* NetworkManager::FindIdentity(std::uint32_t netId) const {
  if (netId == 0) return nullptr;
  auto it = spawned_.find(netId);
  return it == spawned_.end() ? nullptr : it->second.get();
}

std::size_t NetworkManager::spawnedCount() const {
  std::size_t n = 0;
  for (const auto& [id, ref] : spawned_) n += ref ? 1 : 0;
  return n;
}

std::vector<NetworkIdentity*> NetworkManager::LiveIdentities() {
  std::vector<NetworkIdentity*> out;
  out.reserve(spawned_.size());
  for (auto& [id, ref] : spawned_)
    if (NetworkIdentity* identity = ref.get()) out.push_back(identity);
  return out;
}

GameObject* NetworkManager::SpawnFromTemplate(std::string_view templateName, const glm::vec3& position,
                                              const glm::quat& rotation, ConnectionId owner) {
  if (!serverActive_) {
    device_.log().Error("\"{}\" can't be spawned: no server is active on this device", templateName);
    return nullptr;
  }
  pendingTemplate_ = std::string(templateName);
  buildingFromNetwork_ = true;
  GameObject* object = device_.Instantiate(templateName, position, rotation);
  buildingFromNetwork_ = false;
  if (!object) return nullptr;
  if (!Spawn(*object, owner)) {
    device_.Destroy(*object);
    return nullptr;
  }
  return object;
}

bool NetworkManager::Spawn(GameObject& object, ConnectionId owner) {
  auto* identity = object.GetComponent<NetworkIdentity>();
  if (!identity) {
    device_.log().Error("\"{}\" can't be spawned: it has no NetworkIdentity", object.name());
    return false;
  }
  if (!identity->fromTemplate_) {
    identity->fromTemplate_ = true;
    identity->templateName_ = object.name();
  }
  return SpawnIdentity(*identity, owner, false);
}

bool NetworkManager::SpawnIdentity(NetworkIdentity& identity, ConnectionId owner, bool asPlayer) {
  if (!serverActive_) {
    device_.log().Error("\"{}\" can't be spawned: no server is active on this device", identity.gameObject().name());
    return false;
  }
  if (identity.netId_ != 0) {
    device_.log().Warning("\"{}\" is already spawned (network id {})", identity.gameObject().name(), identity.netId_);
    return false;
  }
  if (identity.fromTemplate_ && !device_.templates().Contains(identity.templateName_)) {
    device_.log().Error("\"{}\" can't be spawned: clients build it from a template of that name, which is not registered",
                        identity.templateName_);
    return false;
  }
  identity.CollectBehaviours();
  identity.netId_ = nextNetId_++;
  identity.owner_ = owner;
  identity.isServer_ = true;
  identity.isClient_ = clientLocal_ && clientActive();
  identity.hasAuthority_ = owner == kLocalConnection;
  identity.isLocalPlayer_ = asPlayer && owner == kLocalConnection;
  spawned_[identity.netId_] = Ref<NetworkIdentity>(&identity);

  PooledWriter body = NetWriterPool::Local().Take();
  const bool ok = WriteSpawn(*body, identity);
  // Every ready client now has the current values; what changes next goes in deltas.
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i)
    if (NetworkBehaviour* b = identity.behaviour(i)) b->ClearDirtyMask();
  if (ok)
    for (auto& c : connections_)
      if (c->ready && !c->local) SendSpawn(*c, identity, *body);
  return true;
}

bool NetworkManager::WriteSpawn(NetWriter& out, NetworkIdentity& identity) {
  out.WriteUInt32(identity.netId_);
  out.WriteUInt32(identity.fromTemplate_ ? 0 : identity.sceneId_);
  out.WriteString(std::string_view(identity.fromTemplate_ ? identity.templateName_ : std::string()));
  const Transform& t = identity.transform();
  out.WriteVec3(t.position());
  out.WriteQuat(t.rotation());
  out.WriteUInt8(0);  // flags, set per connection
  out.WriteUInt8(static_cast<std::uint8_t>(identity.behaviourCount()));
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i) {
    const std::size_t lengthAt = out.size();
    out.WriteUInt16(0);
    if (NetworkBehaviour* b = identity.behaviour(i)) b->Serialize(out, true);
    const std::size_t length = out.size() - lengthAt - 2;
    if (length > 0xFFFF) {
      device_.log().Error("\"{}\": the state of behaviour {} is too large to send", identity.gameObject().name(), i);
      return false;
    }
    out.PatchUInt16(lengthAt, static_cast<std::uint16_t>(length));
  }
  if (!out.ok()) {
    device_.log().Error("\"{}\" is not sent to clients: its state could not be written", identity.gameObject().name());
    return false;
  }
  return true;
}

void NetworkManager::SendSpawn(Connection& connection, NetworkIdentity& identity, const NetWriter& body) {
  // The flags byte follows netId, sceneId, the template string and the pose.
  const std::size_t nameBytes = identity.fromTemplate_ ? identity.templateName_.size() : 0;
  const std::size_t flagsAt = 4 + 4 + 2 + nameBytes + kPoseBytes;
  std::uint8_t flags = 0;
  if (identity.owner_ == connection.id) {
    flags |= kSpawnOwned;
    if (connection.player.raw() == &identity) flags |= kSpawnLocalPlayer;
  }
  if (flags == 0) {
    SendToConnection(connection, MessageId::Spawn, body.bytes());
    return;
  }
  PooledWriter copy = NetWriterPool::Local().Take();
  copy->WriteBytes(body.bytes());
  copy->PatchUInt8(flagsAt, flags);
  SendToConnection(connection, MessageId::Spawn, copy->bytes());
}

void NetworkManager::SpawnSceneObjects() {
  if (!serverActive_) return;
  for (auto& ref : sceneIdentities_)
    if (NetworkIdentity* identity = ref.get(); identity && identity->netId_ == 0) SpawnIdentity(*identity, kNoConnection, false);
}

void NetworkManager::AddPlayer(Connection& connection) {
  if (settings.playerTemplate.empty()) return;
  if (!device_.templates().Contains(settings.playerTemplate)) {
    device_.log().Error("Player template \"{}\" is not registered; no vehicle for connection {}",
                        settings.playerTemplate, connection.id);
    return;
  }
  glm::vec3 position(0.0f);
  glm::quat rotation(1, 0, 0, 0);
  if (playerStartPose) std::tie(position, rotation) = playerStartPose(connection.id, playersMade_);
  ++playersMade_;
  pendingTemplate_ = settings.playerTemplate;
  buildingFromNetwork_ = true;
  GameObject* object = device_.Instantiate(settings.playerTemplate, position, rotation);
  buildingFromNetwork_ = false;
  if (!object) return;
  auto* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    device_.log().Error("Player template \"{}\" has no NetworkIdentity", settings.playerTemplate);
    device_.Destroy(*object);
    return;
  }
  connection.player = Ref<NetworkIdentity>(identity);
  if (!SpawnIdentity(*identity, connection.id, true)) {
    connection.player = nullptr;
    device_.Destroy(*object);
  }
}

void NetworkManager::ClearClientObjects() {
  destroyingFromNetwork_ = true;
  for (NetworkIdentity* identity : LiveIdentities()) {
    if (identity->fromTemplate_) device_.Destroy(identity->gameObject());
    else identity->ResetNetworkState();
  }
  destroyingFromNetwork_ = false;
  spawned_.clear();
}

void NetworkManager::ClearServerObjects() {
  for (NetworkIdentity* identity : LiveIdentities()) {
    if (identity->fromTemplate_) device_.Destroy(identity->gameObject());
    else identity->ResetNetworkState();
  }
  spawned_.clear();
}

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

NetworkManager::Connection* NetworkManager::FindConnection(ConnectionId id) {
  for (auto& c : connections_)
    if (c->id == id) return c.get();
  return nullptr;
}

NetworkManager::Connection* NetworkManager::FindByTransport(TransportConnection id) {
  for (auto& c : connections_)
    if (!c->local && c->transportId == id) return c.get();
  return nullptr;
}

void NetworkManager::RemoveConnection(ConnectionId id) {
  // The leaving device's objects (its vehicle) are destroyed everywhere.
  for (NetworkIdentity* identity : LiveIdentities())
    if (identity->owner_ == id) device_.Destroy(identity->gameObject());
  connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                    [&](const auto& c) { return c->id == id; }),
                     connections_.end());
  if (onServerDisconnect) onServerDisconnect(id);
}

TransportStats NetworkManager::transportStats() const {
  TransportStats total;
  for (const TransportStats& s : {server_ ? server_->stats() : TransportStats{}, client_ ? client_->stats() : TransportStats{}}) {
    total.bytesSent += s.bytesSent;
    total.bytesReceived += s.bytesReceived;
    total.packetsSent += s.packetsSent;
    total.packetsReceived += s.packetsReceived;
  }
  return total;
}

// ---- Scenes ---------------------------------------------------------------------

void NetworkManager::SceneUnloading() {
  sceneIdentities_.clear();
  if (isPureClient()) {
    // The scene's objects, the copies included, go with it.
    spawned_.clear();
  }
}

void NetworkManager::SceneLoaded() {
  identities_.erase(std::remove_if(identities_.begin(), identities_.end(), [](const auto& r) { return !r; }),
                    identities_.end());
  sceneIdentities_.clear();
  std::uint32_t nextSceneId = 1;
  for (auto& ref : identities_) {
    NetworkIdentity* identity = ref.get();
    if (!identity || identity->fromTemplate_ || identity->netId_ != 0 || identity->sceneId_ != 0) continue;
    identity->sceneId_ = nextSceneId++;
    sceneIdentities_.push_back(ref);
  }
  if (serverActive_) {
    SpawnSceneObjects();
    if (clientLocal_ && clientActive() && !clientReady_) ClientReadyForScene();
  } else if (isPureClient()) {
    // Scene objects wait, inactive, until the host spawns them.
    for (auto& ref : sceneIdentities_)
      if (NetworkIdentity* identity = ref.get()) identity->gameObject().SetActive(false);
    if (clientConnected() && device_.scenes().activeSceneName() == expectedScene_) ClientReadyForScene();
  }
}

void NetworkManager::ClientReadyForScene() {
  clientReady_ = true;
  if (clientLocal_) {
    if (Connection* local = FindConnection(kLocalConnection)) {
      local->ready = true;
      for (NetworkIdentity* identity : LiveIdentities()) identity->isClient_ = true;
      AddPlayer(*local);
    }
    return;
  }
  AppendMessage(clientOut_, MessageId::Ready, {}, nullptr);
}

// ---- Sending --------------------------------------------------------------------

void NetworkManager::AppendMessage(NetWriter& out, MessageId id, std::span<const std::uint8_t> payload,
                                   Connection* flushTo) {
  if (payload.size() > 0xFFFF) {
    device_.log().Error("A {} message of {} bytes is too large to send", MessageName(static_cast<std::uint8_t>(id)),
                        payload.size());
    return;
  }
  if (flushTo && out.size() + kMessageHeaderBytes + payload.size() > settings.flushBytes) FlushConnection(*flushTo);
  else if (!flushTo && &out == &clientOut_ && out.size() + kMessageHeaderBytes + payload.size() > settings.flushBytes)
    FlushClient();
  out.WriteUInt8(static_cast<std::uint8_t>(id));
  out.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  out.WriteBytes(payload);
  ++traffic_.messagesSent;
}

void NetworkManager::SendToConnection(Connection& connection, MessageId id, std::span<const std::uint8_t> payload) {
  AppendMessage(connection.out, id, payload, connection.local ? nullptr : &connection);
}

void NetworkManager::SendToClientsOf(MessageId id, std::span<const std::uint8_t> payload, bool includeLocal) {
  for (auto& c : connections_)
    if (c->ready && (includeLocal || !c->local)) SendToConnection(*c, id, payload);
}

void NetworkManager::FlushConnection(Connection& connection) {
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
  } else if (!serverActive_) {
    device_.log().Warning("RPC {} not sent: no server is active on this device", call.name);
    return;
  }
  if (!identity || identity->netId_ == 0) {
    device_.log().Warning("{} {} not sent: the object is not spawned", command ? "Command" : "RPC", call.name);
    return;
  }
  if (command && call.requiresAuthority && !identity->hasAuthority_) {
    device_.log().Warning("Command {} not sent: this device has no authority over network id {}", call.name,
                          identity->netId_);
    return;
  }
  PooledWriter message = NetWriterPool::Local().Take();
  message->WriteUInt32(identity->netId_);
  message->WriteUInt8(static_cast<std::uint8_t>(behaviour.behaviourIndex()));
  message->WriteUInt32(call.id);
  message->WriteBytes(args.bytes());
  if (command) {
    if (clientLocal_) AppendMessage(localToServer_, MessageId::Command, message->bytes(), nullptr);
    else AppendMessage(clientOut_, MessageId::Command, message->bytes(), nullptr);
  } else {
    SendToClientsOf(MessageId::Rpc, message->bytes(), true);
  }
}

void NetworkManager::SendDeltas() {
  const double now = device_.clock().unscaledTime();
  PooledWriter message = NetWriterPool::Local().Take();
  for (NetworkIdentity* identity : LiveIdentities()) {
    if (!identity->isServer_) continue;
    message->Clear();
    message->WriteUInt32(identity->netId_);
    message->WriteUInt8(0);  // block count, patched below
    std::uint8_t count = 0;
    std::size_t blockBytes = 0;
    for (std::size_t i = 0; i < identity->behaviourCount(); ++i) {
      NetworkBehaviour* b = identity->behaviour(i);
      if (!b || b->dirtyMask_ == 0) continue;
      if (now - b->lastSyncTime_ < static_cast<double>(b->syncInterval) - 1e-6) continue;
      const std::size_t start = message->size();
      message->WriteUInt8(static_cast<std::uint8_t>(i));
      message->WriteUInt16(0);
      b->Serialize(*message, false);
      const std::size_t length = message->size() - start - 3;
      blockBytes += length;
      message->PatchUInt16(start + 1, static_cast<std::uint16_t>(length));
      b->ClearDirtyMask();
      b->lastSyncTime_ = now;
      ++count;
    }
    if (count == 0) continue;
    for (const auto& c : connections_)
      if (c->ready && !c->local) traffic_.stateBytesSent += blockBytes;
    if (!message->ok()) {
      device_.log().Error("Changes of \"{}\" are not sent: they could not be written", identity->gameObject().name());
      continue;
    }
    message->PatchUInt8(4, count);
    SendToClientsOf(MessageId::Update, message->bytes(), false);
  }
}

// ---- Frame ----------------------------------------------------------------------

void NetworkManager::BeginFrame() {
  if (serverActive_) ServerPoll();
  if (clientActive()) ClientPoll();
}

void NetworkManager::ServerPoll() {
  events_.clear();
  if (server_) server_->Poll(events_);
  for (TransportEvent& e : events_) {
    if (!serverActive_) break;
    switch (e.kind) {
      case TransportEvent::Kind::Connected: {
        if (static_cast<int>(connections_.size()) >= settings.maxConnections + (clientLocal_ ? 1 : 0)) {
          device_.log().Warning("A client was turned away: the server has no free connection");
          server_->Disconnect(e.connection);
          break;
        }
        auto c = std::make_unique<Connection>();
        c->id = e.connection;
        c->transportId = e.connection;
        Connection& connection = *c;
        connections_.push_back(std::move(c));
        device_.log().Info("Connection {} joined", connection.id);
        const std::string& scene =
            settings.onlineScene.empty() ? device_.scenes().activeSceneName() : settings.onlineScene;
        PooledWriter w = NetWriterPool::Local().Take();
        w->WriteString(std::string_view(scene));
        SendToConnection(connection, MessageId::Scene, w->bytes());
        if (onServerConnect) onServerConnect(connection.id);
        break;
      }
      case TransportEvent::Kind::Disconnected:
        if (Connection* c = FindByTransport(e.connection)) {
          device_.log().Info("Connection {} left", c->id);
          RemoveConnection(c->id);
        }
        break;
      case TransportEvent::Kind::Data:
        traffic_.bytesReceived += e.data.size();
        if (Connection* c = FindByTransport(e.connection)) HandleServerPacket(c->id, e.data);
        break;
    }
  }
  // The host's own client's messages of the last frame, through the same decoder.
  if (serverActive_ && localToServer_.size() > 0) {
    PooledWriter packet = NetWriterPool::Local().Take();
    packet->WriteBytes(localToServer_.bytes());
    localToServer_.Clear();
    HandleServerPacket(kLocalConnection, packet->bytes());
  }
}

void NetworkManager::ClientPoll() {
  if (clientLocal_) {
    Connection* local = FindConnection(kLocalConnection);
    if (local && local->out.size() > 0) {
      PooledWriter packet = NetWriterPool::Local().Take();
      packet->WriteBytes(local->out.bytes());
      local->out.Clear();
      HandleClientPacket(packet->bytes());
    }
    return;
  }
  events_.clear();
  if (client_) client_->Poll(events_);
  for (TransportEvent& e : events_) {
    if (!clientActive() || clientLocal_) return;
    switch (e.kind) {
      case TransportEvent::Kind::Connected:
        clientState_ = ClientState::Connected;
        device_.log().Info("Connected to {}", serverAddress_.ToString());
        if (onClientConnect) onClientConnect();
        break;
      case TransportEvent::Kind::Disconnected:
        if (clientState_ == ClientState::Connected) EndClientSession("Lost the connection to the host");
        else EndClientSession(("Couldn't connect to " + serverAddress_.ToString()).c_str());
        return;
      case TransportEvent::Kind::Data:
        traffic_.bytesReceived += e.data.size();
        HandleClientPacket(e.data);
        break;
    }
  }
  if (clientState_ == ClientState::Connecting &&
      device_.clock().unscaledTime() - connectStartedAt_ > settings.connectTimeout)
    EndClientSession(("Couldn't connect to " + serverAddress_.ToString() + ": no answer").c_str());
}

void NetworkManager::EndFrame() {
  if (serverActive_) {
    SendDeltas();
    for (auto& c : connections_) FlushConnection(*c);
    if (server_) server_->Flush();
  }
  if (clientActive() && !clientLocal_) {
    FlushClient();
    if (client_) client_->Flush();
  }
}

// ---- Receiving ------------------------------------------------------------------

void NetworkManager::Drop(std::string_view what) {
  ++traffic_.messagesDropped;
  device_.log().Warning("Dropped {}", what);
}

void NetworkManager::ReceiveOnServer(ConnectionId connection, std::span<const std::uint8_t> packet) {
  if (serverActive_ && FindConnection(connection)) HandleServerPacket(connection, packet);
}

void NetworkManager::ReceiveOnClient(std::span<const std::uint8_t> packet) {
  if (clientActive()) HandleClientPacket(packet);
}

void NetworkManager::HandleServerPacket(ConnectionId from, std::span<const std::uint8_t> packet) {
  NetReader framing(packet);
  while (framing.remaining() > 0) {
    std::uint8_t id = 0;
    std::uint16_t length = 0;
    std::span<const std::uint8_t> payload;
    if (!framing.ReadUInt8(id) || !framing.ReadUInt16(length) || !framing.ReadBlock(length, payload)) {
      Drop(fmt::format("the rest of a packet from connection {}: a message is cut short", from));
      return;
    }
    ++traffic_.messagesReceived;
    NetReader reader(payload, this);
    switch (static_cast<MessageId>(id)) {
      case MessageId::Ready:
        if (Connection* c = FindConnection(from)) {
          if (c->ready) Drop(fmt::format("a second Ready from connection {}", from));
          else OnReady(*c);
        }
        break;
      case MessageId::Command: OnCommand(from, reader); break;
      case MessageId::Rpc: {
        std::uint32_t netId = 0, callId = 0;
        std::uint8_t index = 0;
        if (reader.ReadUInt32(netId) && reader.ReadUInt8(index) && reader.ReadUInt32(callId))
          LogCallOnWrongSide(callId, true);
        else Drop(fmt::format("an Rpc message from connection {}: {}", from, reader.error()));
        break;
      }
      case MessageId::Scene:
      case MessageId::Spawn:
      case MessageId::Destroy:
      case MessageId::Update:
        Drop(fmt::format("a {} message from connection {}: only the host sends it", MessageName(id), from));
        break;
      default: Drop(fmt::format("a message with unknown id {} from connection {}", id, from)); break;
    }
    if (!serverActive_) return;
  }
}

void NetworkManager::HandleClientPacket(std::span<const std::uint8_t> packet) {
  NetReader framing(packet);
  while (framing.remaining() > 0) {
    std::uint8_t id = 0;
    std::uint16_t length = 0;
    std::span<const std::uint8_t> payload;
    if (!framing.ReadUInt8(id) || !framing.ReadUInt16(length) || !framing.ReadBlock(length, payload)) {
      Drop("the rest of a packet from the host: a message is cut short");
      return;
    }
    ++traffic_.messagesReceived;
    NetReader reader(payload, this);
    const bool local = clientLocal_;
    switch (static_cast<MessageId>(id)) {
      case MessageId::Rpc: OnClientRpc(reader); break;
      case MessageId::Scene:
        if (!local) OnClientScene(reader);
        break;
      case MessageId::Spawn:
        if (!local) OnClientSpawn(reader);
        break;
      case MessageId::Destroy:
        if (!local) OnClientDestroy(reader);
        break;
      case MessageId::Update:
        if (!local) OnClientUpdate(reader);
        break;
      case MessageId::Command: {
        std::uint32_t netId = 0, callId = 0;
        std::uint8_t index = 0;
        if (reader.ReadUInt32(netId) && reader.ReadUInt8(index) && reader.ReadUInt32(callId))
          LogCallOnWrongSide(callId, false);
        else Drop(fmt::format("a Command message from the host: {}", reader.error()));
        break;
      }
      case MessageId::Ready: Drop("a Ready message from the host: only clients send it"); break;
      default: Drop(fmt::format("a message with unknown id {} from the host", id)); break;
    }
    if (!clientActive()) return;
  }
}

void NetworkManager::LogCallOnWrongSide(std::uint32_t callId, bool onServer) {
  const RemoteCall* call = RemoteCallRegistry::Global().Find(callId);
  if (!call) {
    Drop(fmt::format("a remote call with unknown id {:#010x}", callId));
    return;
  }
  ++traffic_.messagesDropped;
  if (call->kind == RemoteCallKind::Command && !onServer) device_.log().Error("Command {} called on client.", call->name);
  else if (call->kind == RemoteCallKind::ClientRpc && onServer) device_.log().Error("RPC {} called on server.", call->name);
  else Drop(fmt::format("{} sent the wrong way", call->qualifiedName()));
}

void NetworkManager::OnReady(Connection& connection) {
  connection.ready = true;
  // A client that joins mid-match receives every live object with its current state.
  PooledWriter body = NetWriterPool::Local().Take();
  for (NetworkIdentity* identity : LiveIdentities()) {
    body->Clear();
    if (WriteSpawn(*body, *identity)) SendSpawn(connection, *identity, *body);
  }
  AddPlayer(connection);
}

void NetworkManager::OnCommand(ConnectionId from, NetReader& reader) {
  std::uint32_t netId = 0, callId = 0;
  std::uint8_t index = 0;
  if (!reader.ReadUInt32(netId) || !reader.ReadUInt8(index) || !reader.ReadUInt32(callId)) {
    Drop(fmt::format("a Command message from connection {}: {}", from, reader.error()));
    return;
  }
  const RemoteCall* call = RemoteCallRegistry::Global().Find(callId);
  if (!call) {
    Drop(fmt::format("a command from connection {}: unknown call id {:#010x}", from, callId));
    return;
  }
  if (call->kind != RemoteCallKind::Command) {
    LogCallOnWrongSide(callId, true);
    return;
  }
  NetworkIdentity* identity = FindIdentity(netId);
  if (!identity) {
    Drop(fmt::format("command {} from connection {}: network id {} is unknown", call->name, from, netId));
    return;
  }
  if (call->requiresAuthority && identity->owner_ != from) {
    Drop(fmt::format("command {} from connection {}: it does not own network id {}", call->name, from, netId));
    return;
  }
  NetworkBehaviour* behaviour = identity->behaviour(index);
  if (!behaviour || behaviour->networkClassName() != call->className) {
    Drop(fmt::format("command {} from connection {}: behaviour {} of network id {} is not a {}", call->qualifiedName(),
                     from, index, netId, call->className));
    return;
  }
  if (!behaviour->InvokeCall(*call, reader))
    Drop(fmt::format("command {} from connection {}: {}", call->qualifiedName(), from, reader.error()));
}

void NetworkManager::OnClientRpc(NetReader& reader) {
  std::uint32_t netId = 0, callId = 0;
  std::uint8_t index = 0;
  if (!reader.ReadUInt32(netId) || !reader.ReadUInt8(index) || !reader.ReadUInt32(callId)) {
    Drop(fmt::format("an Rpc message: {}", reader.error()));
    return;
  }
  const RemoteCall* call = RemoteCallRegistry::Global().Find(callId);
  if (!call) {
    Drop(fmt::format("an RPC: unknown call id {:#010x}", callId));
    return;
  }
  if (call->kind != RemoteCallKind::ClientRpc) {
    LogCallOnWrongSide(callId, false);
    return;
  }
  NetworkIdentity* identity = FindIdentity(netId);
  if (!identity) {
    Drop(fmt::format("RPC {}: network id {} is unknown", call->name, netId));
    return;
  }
  NetworkBehaviour* behaviour = identity->behaviour(index);
  if (!behaviour || behaviour->networkClassName() != call->className) {
    Drop(fmt::format("RPC {}: behaviour {} of network id {} is not a {}", call->qualifiedName(), index, netId,
                     call->className));
    return;
  }
  if (!behaviour->InvokeCall(*call, reader)) Drop(fmt::format("RPC {}: {}", call->qualifiedName(), reader.error()));
}

void NetworkManager::OnClientScene(NetReader& reader) {
  NetString scene;
  if (!reader.ReadString(scene) || !reader.atEnd() || !scene) {
    Drop(fmt::format("a Scene message: {}", reader.failed() ? reader.error() : "no scene name"));
    return;
  }
  if (!device_.scenes().Contains(*scene)) {
    EndClientSession(("The host's scene \"" + *scene + "\" is not known on this device").c_str());
    return;
  }
  expectedScene_ = *scene;
  clientReady_ = false;
  device_.scenes().Load(*scene);  // SceneLoaded tells the host we are ready
}

void NetworkManager::OnClientSpawn(NetReader& reader) {
  std::uint32_t netId = 0, sceneId = 0;
  NetString templateName;
  glm::vec3 position;
  glm::quat rotation;
  std::uint8_t flags = 0, count = 0;
  if (!reader.ReadUInt32(netId) || !reader.ReadUInt32(sceneId) || !reader.ReadString(templateName) ||
      !reader.ReadVec3(position) || !reader.ReadQuat(rotation) || !reader.ReadUInt8(flags) || !reader.ReadUInt8(count)) {
    Drop(fmt::format("a Spawn message: {}", reader.error()));
    return;
  }
  std::span<const std::uint8_t> blocks[NetworkIdentity::kMaxBehaviours];
  if (count > NetworkIdentity::kMaxBehaviours) {
    Drop(fmt::format("a Spawn of network id {}: {} behaviours is over the limit", netId, count));
    return;
  }
  for (std::uint8_t i = 0; i < count; ++i) {
    std::uint16_t length = 0;
    if (!reader.ReadUInt16(length) || !reader.ReadBlock(length, blocks[i])) {
      Drop(fmt::format("a Spawn of network id {}: {}", netId, reader.error()));
      return;
    }
  }
  if (!reader.atEnd()) {
    Drop(fmt::format("a Spawn of network id {}: bytes after its last block", netId));
    return;
  }
  if (netId == 0 || spawned_.count(netId)) {
    Drop(fmt::format("a Spawn of network id {}: the id is {}", netId, netId == 0 ? "none" : "already in use"));
    return;
  }
  if (spawnedCount() >= settings.maxObjects) {
    Drop(fmt::format("a Spawn of network id {}: this device already holds {} networked objects", netId,
                     settings.maxObjects));
    return;
  }

  NetworkIdentity* identity = nullptr;
  bool built = false;
  if (sceneId != 0) {
    for (auto& ref : sceneIdentities_)
      if (NetworkIdentity* candidate = ref.get(); candidate && candidate->sceneId_ == sceneId && candidate->netId_ == 0)
        identity = candidate;
    if (!identity) {
      Drop(fmt::format("a Spawn of network id {}: this scene has no networked object {}", netId, sceneId));
      return;
    }
  } else {
    if (!templateName || !device_.templates().Contains(*templateName)) {
      Drop(fmt::format("a Spawn of network id {}: template \"{}\" is not registered", netId,
                       templateName ? *templateName : std::string("(null)")));
      return;
    }
    pendingTemplate_ = *templateName;
    buildingFromNetwork_ = true;
    GameObject* object = device_.Instantiate(*templateName, position, rotation);
    buildingFromNetwork_ = false;
    identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!identity) {
      if (object) device_.Destroy(*object);
      Drop(fmt::format("a Spawn of network id {}: template \"{}\" has no NetworkIdentity", netId, *templateName));
      return;
    }
    built = true;
  }
  identity->CollectBehaviours();
  // The whole initial state is checked before any of it is applied.
  const char* problem = nullptr;
  if (identity->behaviourCount() != count) problem = "its behaviour count differs from this device's copy";
  for (std::uint8_t i = 0; !problem && i < count; ++i) {
    NetReader block(blocks[i], this);
    NetworkBehaviour* b = identity->behaviour(i);
    if (!b) problem = "a behaviour is missing";
    else if (!b->CheckBlock(block, true)) problem = block.error();
    else if (!block.atEnd()) problem = "a block is longer than its variables";
  }
  if (problem) {
    if (built) {
      destroyingFromNetwork_ = true;
      device_.Destroy(identity->gameObject());
      destroyingFromNetwork_ = false;
    }
    Drop(fmt::format("a Spawn of network id {}: {}", netId, problem));
    return;
  }
  identity->netId_ = netId;
  identity->isClient_ = true;
  identity->isServer_ = false;
  identity->hasAuthority_ = (flags & kSpawnOwned) != 0;
  identity->isLocalPlayer_ = (flags & kSpawnLocalPlayer) != 0;
  spawned_[netId] = Ref<NetworkIdentity>(identity);
  if (!built) identity->transform().SetPositionAndRotation(position, rotation);
  for (std::uint8_t i = 0; i < count; ++i) {
    NetReader block(blocks[i], this);
    identity->behaviour(i)->Deserialize(block, true);
  }
  if (!built) identity->gameObject().SetActive(true);
}

void NetworkManager::OnClientDestroy(NetReader& reader) {
  std::uint32_t netId = 0;
  if (!reader.ReadUInt32(netId) || !reader.atEnd()) {
    Drop(fmt::format("a Destroy message: {}", reader.failed() ? reader.error() : "bytes after the network id"));
    return;
  }
  NetworkIdentity* identity = FindIdentity(netId);
  if (!identity) {
    Drop(fmt::format("a Destroy of network id {}: the id is unknown", netId));
    return;
  }
  destroyingFromNetwork_ = true;
  device_.Destroy(identity->gameObject());
  destroyingFromNetwork_ = false;
}

void NetworkManager::OnClientUpdate(NetReader& reader) {
  std::uint32_t netId = 0;
  std::uint8_t count = 0;
  if (!reader.ReadUInt32(netId) || !reader.ReadUInt8(count)) {
    Drop(fmt::format("an Update message: {}", reader.error()));
    return;
  }
  NetworkIdentity* identity = FindIdentity(netId);
  if (!identity) {
    Drop(fmt::format("an Update of network id {}: the id is unknown", netId));
    return;
  }
  struct Block {
    NetworkBehaviour* behaviour;
    std::span<const std::uint8_t> bytes;
  };
  Block blocks[NetworkIdentity::kMaxBehaviours];
  if (count > identity->behaviourCount()) {
    Drop(fmt::format("an Update of network id {}: {} blocks for {} behaviours", netId, count, identity->behaviourCount()));
    return;
  }
  for (std::uint8_t i = 0; i < count; ++i) {
    std::uint8_t index = 0;
    std::uint16_t length = 0;
    if (!reader.ReadUInt8(index) || !reader.ReadUInt16(length) || !reader.ReadBlock(length, blocks[i].bytes)) {
      Drop(fmt::format("an Update of network id {}: {}", netId, reader.error()));
      return;
    }
    blocks[i].behaviour = identity->behaviour(index);
    if (!blocks[i].behaviour) {
      Drop(fmt::format("an Update of network id {}: it has no behaviour {}", netId, index));
      return;
    }
    NetReader check(blocks[i].bytes, this);
    if (!blocks[i].behaviour->CheckBlock(check, false) || !check.atEnd()) {
      Drop(fmt::format("an Update of network id {} ({}): {}", netId, blocks[i].behaviour->networkClassName(),
                       check.failed() ? check.error() : "a block is longer than its variables"));
      return;
    }
  }
  if (!reader.atEnd()) {
    Drop(fmt::format("an Update of network id {}: bytes after its last block", netId));
    return;
  }
  Ref<NetworkIdentity> alive(identity);
  for (std::uint8_t i = 0; i < count && alive; ++i) {
    NetReader block(blocks[i].bytes, this);
    if (!blocks[i].behaviour->destroyed()) blocks[i].behaviour->Deserialize(block, false);
  }
}

}  // namespace vq
