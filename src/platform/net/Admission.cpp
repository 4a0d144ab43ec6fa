/*
 * Runs the server side of each connection's life, from the first transport event to its removal.
 * An arriving client gets a record and the scene to load, may show a rejoin token, and becomes a
 * player when its Ready passes the capacity check. Outgoing messages gather in the connection's
 * buffer and leave when it is flushed. A lost connection can leave its player object parked under
 * its token, and a later Ready that showed the same token takes it back. Removal frees the record,
 * so code that still needs the id or token afterwards copies it first.
 */
#include "Admission.hpp"

#include <algorithm>

#include "BadInputLog.hpp"
#include "Protocol.hpp"
#include "Replication.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

// Keeps references only, so the manager, device, replication and log must outlive this object.
Admission::Admission(NetworkManager& net, Device& device, Replication& replication, BadInputLog& badInput)
    : net_(net), device_(device), replication_(replication), badInput_(badInput) {}

// Replaces the whole book, so records parked under the previous one are no longer redeemable.
void Admission::StartSession(double rejoinSeconds) { rejoinBook_ = RejoinTokens(rejoinSeconds); }

// The host's own connection has no transport id, which is why searches by transport and the
// transport calls leave it out. It still goes through OnReady, but takes up no place and gets no
// rejoin token.
void Admission::AddLocal() {
  auto local = std::make_unique<ServerConnection>();
  local->id = kLocalConnection;
  local->local = true;
  connections_.push_back(std::move(local));
}

// Forgets all state at once, without disconnecting transports, destroying objects or calling
// onServerDisconnect as Remove does.
void Admission::Clear() {
  rejoinBook_.Clear();
  connections_.clear();
  closing_.clear();
}

ServerConnection* Admission::Find(ConnectionId id) {
  for (auto& c : connections_)
    if (c->id == id) return c.get();
  return nullptr;
}

const ServerConnection* Admission::Find(ConnectionId id) const {
  for (const auto& c : connections_)
    if (c->id == id) return c.get();
  return nullptr;
}

// The local connection is skipped because its transportId was never assigned and could match a
// real one by chance.
ServerConnection* Admission::FindByTransport(TransportConnection id) {
  for (auto& c : connections_)
    if (!c->local && c->transportId == id) return c.get();
  return nullptr;
}

int Admission::remoteCount() const {
  return static_cast<int>(
      std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return !c->local; }));
}

// ---- In ---------------------------------------------------------------------------

void Admission::Accept(const TransportEvent& event) {
  const NetworkManager::Settings& settings = net_.settings;
  // The spare places let devices load beyond the player limit; OnReady enforces the limit itself.
  // With maxConnections 8 and spareConnections 2, ten remote clients may be connected but only
  // eight may play. A negative spare count is taken as 0.
  if (remoteCount() >= settings.maxConnections + std::max(0, settings.spareConnections)) {
    device_.log().Warning("A client was turned away: the server has no free connection");
    net_.server_->Disconnect(event.connection);
    return;
  }
  auto c = std::make_unique<ServerConnection>();
  c->id = event.connection;
  c->transportId = event.connection;
  c->address = event.peer;
  c->joinedAt = device_.clock().unscaledTime();
  // The record is owned through a pointer, so this reference stays good after the move and when
  // the list grows.
  ServerConnection& connection = *c;
  connections_.push_back(std::move(c));
  device_.log().Info("Connection {} joined", connection.id);
  SceneMessage scene;
  scene.scene = settings.onlineScene.empty() ? device_.scenes().activeSceneName() : settings.onlineScene;
  PooledWriter w = NetWriterPool::Local().Take();
  scene.Write(*w);
  // Queued before the callback runs, so anything game code sends from onServerConnect follows the
  // scene message in the buffer.
  Send(connection, MessageId::Scene, w->bytes());
  if (net_.onServerConnect) net_.onServerConnect(connection.id);
}

bool Admission::TakeCommand(ServerConnection& connection) {
  // The count goes up before the comparison, so with a limit of 3 the third command passes and the
  // fourth is refused. BeginFrame resets it.
  if (++connection.commandsThisFrame <= net_.settings.maxCommandsPerFrame) return true;
  ++connection.commandsRefused;  // reported, counted, at the next frame's start
  return false;
}

// Ends in one of three ways: the connection is welcomed, left waiting for its old player object,
// or removed. In the last case the reference is dead on return, so callers must not touch it
// afterwards.
void Admission::OnReady(ServerConnection& connection) {
  if (connection.ready || connection.readyWaiting) {
    badInput_.Drop(connection.id, "a second Ready from connection {}", connection.id);
    return;
  }
  // Counts remote players only; devices still loading or waiting do not take a player's place. A
  // waiting device is counted against the limit again when its Ready is resumed.
  int playing = 0;
  for (const auto& c : connections_) playing += c->ready && !c->local ? 1 : 0;
  if (!connection.local && playing >= net_.settings.maxConnections) {
    device_.log().Warning("A client was turned away: the server has no free connection");
    if (net_.server_) net_.server_->Disconnect(connection.transportId);
    Remove(connection.id);
    return;
  }
  bool handedBack = false;
  if (connection.presented && !connection.local) {
    const RejoinTokens::Token token = *connection.presented;
    // A peer never takes a player object from a device still connected: the Ready waits
    // until that connection is gone (a drop the host notices late), or the ready time
    // runs out.
    if (TokenHeldByAnother(token, connection.id)) {
      // `presented` is deliberately left set here: Lose compares it with the lost connection's
      // token to find who to wake.
      connection.readyWaiting = true;
      device_.log().Info("Connection {} waits: the player object it asks back for is still held by a connection",
                         connection.id);
      return;
    }
    // Cleared before redeeming, so a token is tried once per connection. If nothing comes back,
    // the device goes on as a fresh join.
    connection.presented.reset();
    if (auto record = rejoinBook_.Redeem(token, device_.clock().unscaledTime())) {
      if (NetworkIdentity* player = replication_.HandBack(*record, connection)) {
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

// Issues a new token at each welcome, a rejoin included, so the one just redeemed is not used
// again. Without a token, Lose has nothing to park the player object under and the connection is
// simply removed. The token is queued ahead of whatever the replication welcome sends.
void Admission::Welcome(ServerConnection& connection, bool handedBack) {
  if (!connection.local && net_.settings.rejoinSeconds > 0.0f && !net_.settings.playerTemplate.empty()) {
    connection.token = RejoinTokens::MakeToken();
    if (connection.token) {
      TokenMessage message;
      message.token = *connection.token;
      message.flags = handedBack ? TokenMessage::kHandedBack : 0;
      PooledWriter w = NetWriterPool::Local().Take();
      message.Write(*w);
      Send(connection, MessageId::Token, w->bytes());
    } else {
      device_.log().Warning("No rejoin token for connection {}: the system's random source failed", connection.id);
    }
  }
  replication_.WelcomeReadyConnection(connection);
}

void Admission::OnRejoin(ServerConnection& connection, NetReader& reader) {
  const ConnectionId from = connection.id;
  RejoinMessage message;
  if (!message.Read(reader)) {
    badInput_.Drop(from, "a Rejoin from connection {}: {}", from, reader.error());
    return;
  }
  // Only a joining device shows a token, once.
  if (connection.local || connection.ready || connection.readyWaiting || connection.presented) {
    badInput_.Drop(from, "a Rejoin from connection {}: it is not joining", from);
    return;
  }
  // Only remembered here; OnReady looks it up, so a Rejoin has to arrive before the Ready.
  connection.presented = message.token;
}

// Compares with tokens issued to connections, not tokens they have shown, so two joiners showing
// the same one do not block each other. A connection without a token never matches.
bool Admission::TokenHeldByAnother(const RejoinTokens::Token& token, ConnectionId asking) const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [&](const auto& c) { return c->id != asking && c->token == token; });
}

// ---- Each frame ---------------------------------------------------------------------

void Admission::BeginFrame() {
  for (auto& c : connections_) {
    // Reported once per frame as a total, before the counters are cleared, so a flood of commands
    // gives one report instead of one per command.
    if (c->commandsRefused > 0)
      badInput_.Refuse(c->id, c->commandsRefused, "{} commands from connection {}: over {} in one frame",
                       c->commandsRefused, c->id, net_.settings.maxCommandsPerFrame);
    c->commandsRefused = 0;
    c->commandsThisFrame = 0;
  }
}

void Admission::Tend() {
  MakeRoomAtTheDoor();
  DropNotReadyInTime();
  ExpireParked();
}

// Removes slow joiners while too few places are free or too many joiners share an address. Players
// and devices waiting for their old object are left alone.
void Admission::MakeRoomAtTheDoor() {
  const NetworkManager::Settings& settings = net_.settings;
  const double now = device_.clock().unscaledTime();
  const double normalLoad = static_cast<double>(settings.normalLoadSeconds);
  auto joining = [](const ServerConnection& c) { return !c.local && !c.ready && !c.readyWaiting; };
  // Joiners that have been quiet longer than a load takes, longest first.
  std::vector<ServerConnection*> idle;
  for (auto& c : connections_)
    if (joining(*c) && now - c->joinedAt > normalLoad) idle.push_back(c.get());
  if (idle.empty()) return;
  std::sort(idle.begin(), idle.end(), [](const auto* a, const auto* b) { return a->joinedAt < b->joinedAt; });
  auto joiningFrom = [&](const std::string& address) {
    return std::count_if(connections_.begin(), connections_.end(),
                         [&](const auto& c) { return joining(*c) && c->address == address; });
  };
  const int slots = settings.maxConnections + std::max(0, settings.spareConnections);
  // Capped at half of the places, so a large reserve cannot keep pushing joiners out of a small
  // server. With 10 places and a reserve of 8, the cap gives 5: at 6 remote connections 4 are
  // free, so the longest joiner goes, and at 5 the rest may stay.
  const int reserve = std::min(settings.freeSlotReserve, slots / 2);
  for (ServerConnection* c : idle) {
    // Counted anew for each candidate, since every removal lowers both this number and the number
    // of connections.
    const bool crowdedAddress = joiningFrom(c->address) > settings.maxJoiningPerAddress;
    if (!crowdedAddress && slots - remoteCount() >= reserve) continue;
    const ConnectionId id = c->id;
    badInput_.Notice("Connection {} from {} gave way at the door: it had not said Ready in {:.1f} s", id, c->address,
                     now - c->joinedAt);
    if (net_.server_) net_.server_->Abandon(c->transportId);
    Remove(id);
  }
}

void Admission::DropNotReadyInTime() {
  const double now = device_.clock().unscaledTime();
  const float readyTimeout = net_.settings.readyTimeout;
  auto late = [&](const auto& c) {
    return !c->local && !c->ready && now - c->joinedAt > static_cast<double>(readyTimeout);
  };
  // Searches from the start after each removal, because Remove erases from the list and
  // invalidates the iterator.
  for (auto it = std::find_if(connections_.begin(), connections_.end(), late); it != connections_.end();
       it = std::find_if(connections_.begin(), connections_.end(), late)) {
    const ConnectionId id = (*it)->id;
    badInput_.Notice("Dropped connection {}: it joined but was not ready within {} s", id, readyTimeout);
    // A device still waiting for its player object from before is let go without a
    // goodbye, so it tries again; anybody else is sent away.
    if (net_.server_ && (*it)->readyWaiting)
      net_.server_->Drop((*it)->transportId);
    else if (net_.server_)
      net_.server_->Disconnect((*it)->transportId);
    Remove(id);
  }
}

void Admission::ExpireParked() {
  if (rejoinBook_.parked() == 0) return;
  for (const RejoinTokens::Expired& gone : rejoinBook_.Expire(device_.clock().unscaledTime())) {
    device_.log().Info("A parked player object is removed: its device did not come back within {} s",
                       net_.settings.rejoinSeconds);
    replication_.DestroyParked(gone.record);
  }
}

// ---- Messages -----------------------------------------------------------------------

void Admission::Send(ServerConnection& connection, MessageId id, std::span<const std::uint8_t> payload) {
  if (payload.size() > 0xFFFF) {
    device_.log().Error("A {} message of {} bytes is too large to send", MessageName(static_cast<std::uint8_t>(id)),
                        payload.size());
    return;
  }
  // Flushes first when the message would push the buffer past flushBytes, so messages are not
  // split. With a limit of 1200 and 1000 bytes waiting, a 300-byte payload sends the 1000 and
  // starts a new buffer. A single message above the limit is still queued whole.
  if (!connection.local && connection.out.size() + kMessageHeaderBytes + payload.size() > net_.settings.flushBytes)
    Flush(connection);
  AppendMessage(connection.out, id, payload);
  ++net_.traffic_.messagesSent;
}

void Admission::SendToReady(MessageId id, std::span<const std::uint8_t> payload, bool includeLocal) {
  for (auto& c : connections_)
    if (c->ready && (includeLocal || !c->local)) Send(*c, id, payload);
}

void Admission::Flush(ServerConnection& connection) {
  if (connection.out.size() == 0 || connection.local || !net_.server_) return;
  net_.server_->Send(connection.transportId, connection.out.bytes());
  net_.traffic_.bytesSent += connection.out.size();
  connection.out.Clear();
}

void Admission::FlushAll() {
  for (auto& c : connections_) Flush(*c);
}

// ---- Out ----------------------------------------------------------------------------

void Admission::Remove(ConnectionId id) {
  // The leaving device's objects (its player object) are destroyed everywhere.
  replication_.DestroyOwnedBy(id);
  // The callback comes last, when Find no longer returns this connection.
  badInput_.Forget(id);
  std::erase_if(connections_, [&](const auto& c) { return c->id == id; });
  if (net_.onServerDisconnect) net_.onServerDisconnect(id);
}

void Admission::Lose(ServerConnection& connection, bool goodbye) {
  const ConnectionId id = connection.id;
  NetworkIdentity* player = connection.player.get();
  const float rejoinSeconds = net_.settings.rejoinSeconds;
  if (connection.ready && !goodbye && connection.token && rejoinSeconds > 0.0f) {
    // Has to come before Remove, which destroys what the connection still owns. An empty record
    // means nothing was parked, and the loss is handled as an ordinary leave.
    std::vector<std::uint8_t> record = replication_.ParkOwnedBy(id, player);
    if (!record.empty()) {
      const RejoinTokens::Token token = *connection.token;
      rejoinBook_.Park(token, std::move(record), device_.clock().unscaledTime());
      device_.log().Info("Connection {} was lost; its player object waits {} s for it to come back", id, rejoinSeconds);
      if (player && player->parked() && net_.onPlayerParked) net_.onPlayerParked(*player);
      // The old record must be gone before the waiting device is resumed, or TokenHeldByAnother
      // would find it and make the device wait again. This is also why the token was copied.
      Remove(id);
      // A device that came back before its old connection was noticed gone waits no more.
      for (auto& c : connections_)
        if (c->readyWaiting && c->presented == token) {
          // OnReady refuses a connection that is still marked as waiting.
          c->readyWaiting = false;
          OnReady(*c);
          // OnReady may remove the connection and change the list, so the loop must not continue.
          break;
        }
      return;
    }
  }
  Remove(id);
}

// Closes at once: messages still in the buffer are discarded. CloseAfterFlush is the way to let a
// last message out.
void Admission::CutOff(ConnectionId id, std::string_view reason) {
  ServerConnection* c = Find(id);
  if (!c || c->local) return;
  badInput_.Notice("Connection {} is cut off: {}", id, reason);
  if (net_.server_) net_.server_->Disconnect(c->transportId);
  Remove(id);
}

void Admission::CloseAfterFlush(ConnectionId id, std::string_view reason) {
  const ServerConnection* c = Find(id);
  if (!c || c->local || std::find(closing_.begin(), closing_.end(), id) != closing_.end()) return;
  device_.log().Info("Closing connection {} after this frame: {}", id, reason);
  // Stores the id, not a pointer, because the connection may be removed by another route before
  // CloseFlushed runs.
  closing_.push_back(id);
}

// Must follow FlushAll in the frame, or the last messages of these connections are lost with their
// buffers.
void Admission::CloseFlushed() {
  // The transports send what was flushed before they close (ENet's close waits for the
  // queued packets; the in-memory link keeps its order).
  for (ConnectionId id : closing_)
    if (ServerConnection* c = Find(id)) {
      if (net_.server_) net_.server_->Disconnect(c->transportId);
      Remove(id);
    }
  closing_.clear();
}

}  // namespace vq
