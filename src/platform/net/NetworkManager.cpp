/*
 * Runs a device's network session as server, host or client, and leaves the work to its parts:
 * admission_ for connections, replication_ for objects, calls_ for Commands and Rpcs, client_ for
 * the link to a remote server. BeginFrame polls and decodes packets through ReceivePacket, which
 * hands each message to the server's or the client's handler; EndFrame sends deltas and flushes. A
 * host's own client needs no transport: its Commands wait in localToServer_, and its server's
 * messages wait in the local connection's out buffer. mode_ follows the session through all of
 * this.
 */
#include "platform/net/NetworkManager.hpp"

#include <algorithm>

#include "Admission.hpp"
#include "BadInputLog.hpp"
#include "ClientLink.hpp"
#include "ClientReplication.hpp"
#include "MessageSplitter.hpp"
#include "Protocol.hpp"
#include "RemoteCallResolver.hpp"
#include "Replication.hpp"
#include "ServerConnection.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

// The parts are handed references to one another, so badInput_ has to exist before the rest, and
// replication_ before copies_, admission_ and client_. The device learns of the manager last, once
// every part is built.
NetworkManager::NetworkManager(Device& device)
    : device_(device),
      badInput_(std::make_unique<BadInputLog>(device.log(), device.clock(), traffic_.messagesDropped)),
      replication_(std::make_unique<Replication>(*this, device, *badInput_)),
      copies_(std::make_unique<ClientReplication>(*replication_, settings, device, *badInput_)),
      calls_(std::make_unique<RemoteCallResolver>(*this, *badInput_)),
      admission_(std::make_unique<Admission>(*this, device, *replication_, *badInput_)),
      client_(std::make_unique<ClientLink>(*this, device, *replication_, *badInput_)) {
  device_.AddSystem(*this);
}

NetworkManager::~NetworkManager() {
  // Undoes the constructor's AddSystem before anything is taken apart. The client link and the
  // server are then destroyed in the body, while the other members they may refer to, such as
  // replication_ and badInput_, are still alive.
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
  // Spare connections come on top of the maximum, and a negative setting counts as zero: 4 with 2
  // spare listens for 6, 4 with -1 spare still for 4.
  server_ = transport_->Listen(settings.port, settings.maxConnections + std::max(0, settings.spareConnections), error);
  if (!server_) {
    device_.log().Error("The server can't start on port {}: {}", settings.port, error);
    return false;
  }
  // Set only after Listen has succeeded, so a failed start leaves the mode as it was.
  mode_ = Mode::Server;
  replication_->StartSession();
  admission_->StartSession(static_cast<double>(settings.rejoinSeconds));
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
  // Without a scene to load, SceneLoaded will not be called for this start, so its two steps are
  // done here for the current scene: spawn the objects, then welcome the host's client.
  replication_->SpawnSceneObjects();
  if (isHost()) HostReadyForScene();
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
  admission_->AddLocal();
  // Both handlers run before the online scene is entered, while the mode is still HostLoading.
  // HostReadyForScene turns it to Host once the scene's objects have been spawned.
  if (onServerConnect) onServerConnect(kLocalConnection);
  if (onClientConnect) onClientConnect();
  EnterOnlineScene();
  return true;
}

bool NetworkManager::StartClient(std::string_view addressOrUri) {
  // settings.port is used when the text names no port of its own.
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
  return client_->Start(address);
}

void NetworkManager::StopClient() {
  if (!clientActive()) return;
  if (isHost()) {
    StopHost();  // the host's client does not run without its server
    return;
  }
  client_->Leave();
}

void NetworkManager::StopServer() {
  if (!serverActive()) return;
  // Asked before the mode turns Off, because afterwards nothing tells a host from a plain server.
  const bool hadLocalClient = isHost();
  // Off first: objects destroyed from here on are not announced to anybody.
  mode_ = Mode::Off;
  localToServer_.Clear();
  badInput_->ForgetAll();
  server_.reset();  // disconnects every remote client
  admission_->Clear();
  replication_->ClearObjects();
  device_.log().Info("Server stopped");
  // The handler runs once connections and objects are cleared, but before the offline scene is
  // loaded.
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
  // With no offline scene set, the device stays in the scene it is in.
  if (settings.offlineScene.empty()) return;
  if (!device_.scenes().Contains(settings.offlineScene)) {
    device_.log().Error("Offline scene \"{}\" is not registered", settings.offlineScene);
    return;
  }
  device_.scenes().Load(settings.offlineScene);
}

NetworkManager::RejoinState NetworkManager::rejoinState() const { return client_->rejoinState(); }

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
  // Reached only by a value that is none of the enumerators, such as one cast from a number.
  return "none";
}

// ---- Objects and connections ----------------------------------------------------

void NetworkManager::RegisterIdentity(NetworkIdentity& identity) { replication_->Register(identity); }
void NetworkManager::UnregisterIdentity(NetworkIdentity& identity) { replication_->Unregister(identity); }
NetworkIdentity* NetworkManager::FindIdentity(std::uint32_t netId) const { return replication_->Find(netId); }
std::size_t NetworkManager::spawnedCount() const { return replication_->spawnedCount(); }

GameObject* NetworkManager::SpawnFromTemplate(std::string_view templateName, const glm::vec3& position,
                                              const glm::quat& rotation, ConnectionId owner) {
  return replication_->SpawnFromTemplate(templateName, position, rotation, owner);
}

bool NetworkManager::Spawn(GameObject& object, ConnectionId owner) { return replication_->Spawn(object, owner); }

NetworkIdentity* NetworkManager::playerOf(ConnectionId connection) const {
  const ServerConnection* c = admission_->Find(connection);
  // Null stands both for a connection that admission does not know and for one that has no player.
  return c ? c->player.get() : nullptr;
}

std::vector<ConnectionId> NetworkManager::connections() const {
  std::vector<ConnectionId> out;
  for (const auto& c : admission_->all()) out.push_back(c->id);
  return out;
}

std::size_t NetworkManager::connectionCount() const { return admission_->all().size(); }
std::size_t NetworkManager::parkedCount() const { return admission_->parked(); }

void NetworkManager::CloseAfterFlush(ConnectionId connection, std::string_view reason) {
  admission_->CloseAfterFlush(connection, reason);
}

TransportStats NetworkManager::transportStats() const {
  TransportStats total;
  // A missing server counts as zeros, so the sum works in every mode. What a host passes to its
  // own client is not in it, since that goes through no transport.
  for (const TransportStats& s : {server_ ? server_->stats() : TransportStats{}, client_->stats()}) {
    total.bytesSent += s.bytesSent;
    total.bytesReceived += s.bytesReceived;
    total.packetsSent += s.packetsSent;
    total.packetsReceived += s.packetsReceived;
    total.packetsResent += s.packetsResent;
  }
  return total;
}

std::uint64_t NetworkManager::packetsResentTo(ConnectionId connection) const {
  const ServerConnection* c = admission_->Find(connection);
  // The local connection is left out because the server's counters go by transport id, and it uses
  // no transport. An unknown connection or a stopped server gives 0 as well.
  return server_ && c && !c->local ? server_->packetsResentTo(c->transportId) : 0;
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
    // Only the first scene of a host's session finds HostLoading here. HostReadyForScene changes
    // the mode to Host, so later scenes do not welcome the local client again.
    if (mode_ == Mode::HostLoading) HostReadyForScene();
  } else if (isPureClient()) {
    // Scene objects wait, inactive, until the host spawns them.
    replication_->DeactivateSceneObjects();
    // The link is told last, when the scene's objects have been collected and deactivated and can
    // wait for their spawn messages.
    client_->SceneLoaded();
  }
}

void NetworkManager::HostReadyForScene() {
  mode_ = Mode::Host;
  // The mode is already Host at the welcome. The connection is looked up again rather than
  // assumed, as the connect handlers have run since it was added.
  if (ServerConnection* local = admission_->Find(kLocalConnection)) replication_->WelcomeReadyConnection(*local);
}

// ---- Calls ----------------------------------------------------------------------

void NetworkManager::SendCall(NetworkBehaviour& behaviour, const RemoteCall& call, const NetWriter& args) {
  // NetworkBehaviour::SubmitCall has checked that this device may send it.
  const bool command = call.kind == RemoteCallKind::Command;
  CallMessage message;
  message.netId = behaviour.netId();
  // The index travels as one byte, so it must stay below 256: 256 would arrive as 0 and name the
  // first behaviour. The cap in CollectBehaviours limits how far it can go.
  message.behaviour = static_cast<std::uint8_t>(behaviour.behaviourIndex());
  message.callId = call.id;
  message.args = args.bytes();
  PooledWriter payload = NetWriterPool::Local().Take();
  message.Write(*payload);
  // AppendMessage writes the payload's length in 16 bits, so 65,535 bytes is the most that fits.
  // The network id, behaviour index and call id count towards it along with the arguments.
  if (payload->size() > 0xFFFF) {
    device_.log().Error("A {} message of {} bytes is too large to send", command ? "Command" : "Rpc", payload->size());
    return;
  }
  if (!command) {
    admission_->SendToReady(MessageId::Rpc, payload->bytes(), true);
  } else if (isHost()) {
    // The host's own client: read by its server at the next frame's start.
    AppendMessage(localToServer_, MessageId::Command, payload->bytes());
    // This route passes neither admission_ nor client_, so the message is counted here.
    ++traffic_.messagesSent;
  } else {
    client_->Send(MessageId::Command, payload->bytes());
  }
}

void NetworkManager::RefuseCommand(std::string_view reason) {
  // The running call gets the refusal first. If calls_ does not take it, the reason still reaches
  // the log.
  if (!calls_->RefuseRunning(reason)) device_.log().Warning("Refused: {}", reason);
}

// ---- Frame ----------------------------------------------------------------------

void NetworkManager::BeginFrame() {
  if (serverActive()) ServerPoll();
  // Asked after ServerPoll, not before: a message handled there may have stopped the session, the
  // host's client included.
  if (clientActive()) ClientPoll();
}

void NetworkManager::ServerPoll() {
  admission_->BeginFrame();
  // The last poll's events go back to the server before the list is emptied, while their data is
  // still in them.
  if (server_) server_->Recycle(events_);
  events_.clear();
  if (server_) server_->Poll(events_);
  for (TransportEvent& e : events_) {
    // Handling an event may stop the server. StopServer leaves events_ alone, so the loop can
    // still stand on it, but the events that remain have no session to go to.
    if (!serverActive()) break;
    switch (e.kind) {
      case TransportEvent::Kind::Connected:
        admission_->Accept(e);
        break;
      case TransportEvent::Kind::Disconnected:
        if (ServerConnection* c = admission_->FindByTransport(e.connection)) {
          device_.log().Info("Connection {} left", c->id);
          admission_->Lose(*c, e.goodbye);
        }
        break;
      case TransportEvent::Kind::Data:
        // Counted before the lookup, so bytes from a connection that admission no longer knows are
        // in the total although they are not decoded.
        traffic_.bytesReceived += e.data.size();
        if (ServerConnection* c = admission_->FindByTransport(e.connection)) ReceivePacket(Side::Server, c->id, e.data);
        break;
      case TransportEvent::Kind::Refused:
        // The data of a Refused event is text for the log, not a packet, so it does not go through
        // ReceivePacket.
        badInput_->Notice("Dropped {}", std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()));
        break;
    }
  }
  if (serverActive()) admission_->Tend();
  // The host's own client's messages of the last frame, through the same decoder.
  if (serverActive() && localToServer_.size() > 0) {
    // The bytes are copied out and the buffer cleared before decoding. A Command that runs now may
    // send another one, which is appended to localToServer_: it then waits for the next frame
    // instead of changing the bytes being read or being wiped by a later Clear.
    PooledWriter packet = NetWriterPool::Local().Take();
    packet->WriteBytes(localToServer_.bytes());
    localToServer_.Clear();
    ReceivePacket(Side::Server, kLocalConnection, packet->bytes());
  }
}

void NetworkManager::ClientPoll() {
  if (!isHost()) {
    client_->Poll();
    return;
  }
  // The host's own client reads what its server sent it last frame.
  ServerConnection* local = admission_->Find(kLocalConnection);
  if (local && local->out.size() > 0) {
    // Copied and cleared first for the same reason as in ServerPoll: a handler may make the server
    // write to this buffer while the packet is being read.
    PooledWriter packet = NetWriterPool::Local().Take();
    packet->WriteBytes(local->out.bytes());
    local->out.Clear();
    ReceivePacket(Side::Client, kNoConnection, packet->bytes());
  }
}

void NetworkManager::EndFrame() {
  if (serverActive()) {
    // The order matters: deltas are written before the flushes so that they leave in this frame,
    // and CloseFlushed comes last so that a connection given to CloseAfterFlush gets its final
    // messages first.
    replication_->SendDeltas(device_.clock().unscaledTime());
    admission_->FlushAll();
    if (server_) server_->Flush();
    admission_->CloseFlushed();
  }
  if (isPureClient()) client_->Flush();
}

// ---- Receiving ------------------------------------------------------------------

void NetworkManager::ReceiveOnServer(ConnectionId connection, std::span<const std::uint8_t> packet) {
  // A packet handed in directly has not passed ServerPoll, so the session and the sender are
  // checked here.
  if (serverActive() && admission_->Find(connection)) ReceivePacket(Side::Server, connection, packet);
}

void NetworkManager::ReceiveOnClient(std::span<const std::uint8_t> packet) {
  if (clientActive()) ReceivePacket(Side::Client, kNoConnection, packet);
}

bool NetworkManager::StillReceiving(Side side, ConnectionId from) {
  // The client side has one sender, the host, so only the server side has to look its sender up
  // again.
  if (side == Side::Client) return clientActive();
  return serverActive() && admission_->Find(from) != nullptr;
}

void NetworkManager::ReceivePacket(Side side, ConnectionId from, std::span<const std::uint8_t> packet) {
  MessageSplitter messages(packet);
  MessageSplitter::Message message;
  // The mark belongs to one packet. Left over from an earlier one, it would end this packet after
  // its first message.
  badInput_->Unmark();
  while (messages.Next(message)) {
    ++traffic_.messagesReceived;
    NetReader reader(message.payload, this);
    if (side == Side::Server)
      HandleOnServer(from, message.id, reader);
    else
      HandleOnClient(message.id, reader);
    // A message may end the session or the connection; the rest of the packet then has no receiver.
    if (!StillReceiving(side, from)) return;
    // After a malformed message the rest of the packet is not read: one bad packet costs
    // one line and little time, however many messages it holds.
    if (badInput_->marked()) break;
  }
  // A packet already marked has had its line in the log, so its cut end is not reported as well.
  if (messages.cutShort() && !badInput_->marked())
    badInput_->Drop(from, "the rest of a packet from {}: a message is cut short", Sender{from});
  // Only remote clients can be cut off, not the host's own client and not the host as seen from a
  // client. A connection that ended inside the loop does not get here, as the loop has returned.
  if (side == Side::Server && from != kLocalConnection && badInput_->OverLimit(from))
    admission_->CutOff(from, "it keeps sending malformed messages");
}

void NetworkManager::HandleOnServer(ConnectionId from, std::uint8_t id, NetReader& reader) {
  ServerConnection* c = admission_->Find(from);
  switch (static_cast<MessageId>(id)) {
    case MessageId::Ready:
      if (c) admission_->OnReady(*c);
      break;
    case MessageId::Rejoin:
      if (c) admission_->OnRejoin(*c, reader);
      break;
    case MessageId::Command:
      // TakeCommand decides for each Command whether this connection may still have it run. When
      // it says no, the payload is left unread and the next message follows.
      if (!c || admission_->TakeCommand(*c)) calls_->Receive(MessageId::Command, true, from, reader);
      break;
    case MessageId::Rpc:
      // An Rpc is not dropped here as the host-only messages below are: calls_ gets the id and the
      // side, and decides what becomes of it.
      calls_->Receive(MessageId::Rpc, true, from, reader);
      break;
    case MessageId::Scene:
    case MessageId::Spawn:
    case MessageId::Destroy:
    case MessageId::Update:
    case MessageId::Token:
      // Known ids that travel the other way count as bad input from this connection, just as
      // unknown ids do, and so work towards its limit.
      badInput_->Drop(from, "a {} message from connection {}: only the host sends it", MessageName(id), from);
      break;
    default:
      badInput_->Drop(from, "a message with unknown id {} from connection {}", static_cast<unsigned>(id), from);
      break;
  }
}

void NetworkManager::HandleOnClient(std::uint8_t id, NetReader& reader) {
  // The host's own client shares the server's objects: only RPCs run for it.
  const bool local = isHost();
  switch (static_cast<MessageId>(id)) {
    case MessageId::Command:
    case MessageId::Rpc:
      calls_->Receive(static_cast<MessageId>(id), false, kNoConnection, reader);
      break;
    case MessageId::Scene:
      // For a host's own client this message and the other object and session messages are passed
      // over without a complaint. Acting on a Spawn, for example, would make a second copy of an
      // object the host already holds.
      if (!local) client_->OnScene(reader);
      break;
    case MessageId::Spawn:
      if (!local) copies_->OnSpawn(kNoConnection, reader);
      break;
    case MessageId::Destroy:
      if (!local) copies_->OnDestroy(kNoConnection, reader);
      break;
    case MessageId::Update:
      if (!local) copies_->OnUpdate(kNoConnection, reader);
      break;
    case MessageId::Token:
      if (!local) client_->OnToken(reader);
      break;
    case MessageId::Ready:
    case MessageId::Rejoin:
      badInput_->Drop(kNoConnection, "a {} message from the host: only clients send it", MessageName(id));
      break;
    default:
      badInput_->Drop(kNoConnection, "a message with unknown id {} from the host", static_cast<unsigned>(id));
      break;
  }
}

}  // namespace vq
