#include "Replication.hpp"

#include <algorithm>
#include <cmath>

#include "BadInputLog.hpp"
#include "ServerConnection.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

namespace {

// Spawn flags, per receiving connection.
constexpr std::uint8_t kSpawnOwned = 1;
constexpr std::uint8_t kSpawnLocalPlayer = 2;
// The pose in a Spawn body: vec3 and quat, 7 floats.
constexpr std::size_t kPoseBytes = 7 * 4;

}  // namespace

Replication::Replication(NetworkManager& net, Device& device, BadInputLog& badInput)
    : net_(net), device_(device), badInput_(badInput) {}

Replication::LiveList::LiveList(Replication& replication) : replication_(replication) {
  VQ_ASSERT(!replication_.liveInUse_, "the list of live objects is taken while a loop over it runs");
  replication_.liveInUse_ = true;
  replication_.live_.clear();
  for (auto& [id, ref] : replication_.spawned_)
    if (NetworkIdentity* identity = ref.get()) replication_.live_.push_back(identity);
}

Replication::LiveList::~LiveList() {
  replication_.live_.clear();
  replication_.liveInUse_ = false;
}

// ---- Bookkeeping ----------------------------------------------------------------

void Replication::Register(NetworkIdentity& identity) {
  VQ_ASSERT(std::none_of(identities_.begin(), identities_.end(), [&](const auto& r) { return r.raw() == &identity; }),
            "\"{}\" registers its network identity twice", identity.gameObject().name());
  if (buildingFromNetwork_) {
    identity.fromTemplate_ = true;
    identity.templateName_ = pendingTemplate_;
  }
  identities_.emplace_back(&identity);
}

void Replication::Unregister(NetworkIdentity& identity) {
  const std::uint32_t id = identity.netId_;
  if (id != 0) {
    auto it = spawned_.find(id);
    if (it != spawned_.end() && it->second.raw() == &identity) {
      spawned_.erase(it);
      if (net_.serverActive() && identity.isServer_) {
        // Destroying on the host removes the copy everywhere.
        PooledWriter w = NetWriterPool::Local().Take();
        w->WriteUInt32(id);
        net_.SendToReadyClients(MessageId::Destroy, w->bytes(), false);
      }
    }
  }
  identities_.erase(std::remove_if(identities_.begin(), identities_.end(),
                                   [&](const Ref<NetworkIdentity>& r) { return !r || r.raw() == &identity; }),
                    identities_.end());
}

NetworkIdentity* Replication::Find(std::uint32_t netId) const {
  if (netId == 0) return nullptr;
  auto it = spawned_.find(netId);
  return it == spawned_.end() ? nullptr : it->second.get();
}

std::size_t Replication::spawnedCount() const {
  std::size_t n = 0;
  for (const auto& [id, ref] : spawned_) n += ref ? 1 : 0;
  return n;
}

void Replication::ClearObjects() {
  {
    LiveList live(*this);
    for (NetworkIdentity* identity : live) {
      if (identity->fromTemplate_)
        device_.Destroy(identity->gameObject());
      else
        identity->ResetNetworkState();
    }
  }
  spawned_.clear();
}

void Replication::CollectSceneObjects() {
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
}

void Replication::DeactivateSceneObjects() {
  for (auto& ref : sceneIdentities_)
    if (NetworkIdentity* identity = ref.get()) identity->gameObject().SetActive(false);
}

GameObject* Replication::BuildFromTemplate(std::string_view templateName, const glm::vec3& position,
                                           const glm::quat& rotation) {
  pendingTemplate_.assign(templateName);
  buildingFromNetwork_ = true;
  GameObject* object = device_.Instantiate(templateName, position, rotation);
  buildingFromNetwork_ = false;
  return object;
}

// ---- Server side ----------------------------------------------------------------

void Replication::StartSession() {
  nextNetId_ = 1;
  playersMade_ = 0;
}

GameObject* Replication::SpawnFromTemplate(std::string_view templateName, const glm::vec3& position,
                                           const glm::quat& rotation, ConnectionId owner) {
  if (!net_.serverActive()) {
    device_.log().Error("\"{}\" can't be spawned: no server is active on this device", templateName);
    return nullptr;
  }
  GameObject* object = BuildFromTemplate(templateName, position, rotation);
  if (!object) return nullptr;
  if (!Spawn(*object, owner)) {
    device_.Destroy(*object);
    return nullptr;
  }
  return object;
}

bool Replication::Spawn(GameObject& object, ConnectionId owner) {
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

bool Replication::SpawnIdentity(NetworkIdentity& identity, ConnectionId owner, bool asPlayer) {
  if (!net_.serverActive()) {
    device_.log().Error("\"{}\" can't be spawned: no server is active on this device", identity.gameObject().name());
    return false;
  }
  if (identity.netId_ != 0) {
    device_.log().Warning("\"{}\" is already spawned (network id {})", identity.gameObject().name(), identity.netId_);
    return false;
  }
  if (identity.fromTemplate_ && !device_.templates().Contains(identity.templateName_)) {
    device_.log().Error(
        "\"{}\" can't be spawned: clients build it from a template of that name, which is not registered",
        identity.templateName_);
    return false;
  }
  identity.CollectBehaviours();
  identity.netId_ = nextNetId_++;
  identity.owner_ = owner;
  identity.isServer_ = true;
  identity.isClient_ = net_.isHost();
  identity.hasAuthority_ = owner == kLocalConnection;
  identity.isLocalPlayer_ = asPlayer && owner == kLocalConnection;
  spawned_[identity.netId_] = Ref<NetworkIdentity>(&identity);

  PooledWriter body = NetWriterPool::Local().Take();
  const bool ok = WriteSpawn(*body, identity);
  // Every ready client now has the current values; what changes next goes in deltas.
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i)
    if (NetworkBehaviour* b = identity.behaviour(i)) b->ClearDirtyMask();
  if (ok)
    for (auto& c : net_.connections_)
      if (c->ready && !c->local) SendSpawn(*c, identity, *body);
  return true;
}

bool Replication::WriteSpawn(NetWriter& out, NetworkIdentity& identity) {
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

void Replication::SendSpawn(ServerConnection& connection, NetworkIdentity& identity, const NetWriter& body) {
  // The flags byte follows netId, sceneId, the template string and the pose.
  const std::size_t nameBytes = identity.fromTemplate_ ? identity.templateName_.size() : 0;
  const std::size_t flagsAt = 4 + 4 + 2 + nameBytes + kPoseBytes;
  std::uint8_t flags = 0;
  if (identity.owner_ == connection.id) {
    flags |= kSpawnOwned;
    if (connection.player.raw() == &identity) flags |= kSpawnLocalPlayer;
  }
  if (flags == 0) {
    net_.SendToConnection(connection, MessageId::Spawn, body.bytes());
    return;
  }
  PooledWriter copy = NetWriterPool::Local().Take();
  copy->WriteBytes(body.bytes());
  copy->PatchUInt8(flagsAt, flags);
  net_.SendToConnection(connection, MessageId::Spawn, copy->bytes());
}

void Replication::SpawnSceneObjects() {
  if (!net_.serverActive()) return;
  for (auto& ref : sceneIdentities_)
    if (NetworkIdentity* identity = ref.get(); identity && identity->netId_ == 0)
      SpawnIdentity(*identity, kNoConnection, false);
}

void Replication::WelcomeReadyConnection(ServerConnection& connection) {
  VQ_ASSERT(!connection.ready, "connection {} is welcomed twice", connection.id);
  connection.ready = true;
  {
    LiveList live(*this);
    if (connection.local) {
      // The host's own client holds the server's objects themselves.
      for (NetworkIdentity* identity : live) identity->isClient_ = true;
    } else {
      // A client that joins mid-match receives every live object with its current state.
      PooledWriter body = NetWriterPool::Local().Take();
      for (NetworkIdentity* identity : live) {
        body->Clear();
        if (WriteSpawn(*body, *identity)) SendSpawn(connection, *identity, *body);
      }
    }
  }
  AddPlayer(connection);
}

void Replication::AddPlayer(ServerConnection& connection) {
  if (connection.player) return;  // a rejoin: its player object from before is back
  const std::string& playerTemplate = net_.settings.playerTemplate;
  if (playerTemplate.empty()) return;
  if (!device_.templates().Contains(playerTemplate)) {
    device_.log().Error("Player template \"{}\" is not registered; no player object for connection {}", playerTemplate,
                        connection.id);
    return;
  }
  glm::vec3 position(0.0f);
  glm::quat rotation(1, 0, 0, 0);
  if (net_.playerStartPose) std::tie(position, rotation) = net_.playerStartPose(connection.id, playersMade_);
  ++playersMade_;
  GameObject* object = BuildFromTemplate(playerTemplate, position, rotation);
  if (!object) return;
  auto* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    device_.log().Error("Player template \"{}\" has no NetworkIdentity", playerTemplate);
    device_.Destroy(*object);
    return;
  }
  connection.player = Ref<NetworkIdentity>(identity);
  if (!SpawnIdentity(*identity, connection.id, true)) {
    connection.player = nullptr;
    device_.Destroy(*object);
  }
}

void Replication::DestroyOwnedBy(ConnectionId owner) {
  LiveList live(*this);
  for (NetworkIdentity* identity : live)
    if (identity->owner_ == owner) device_.Destroy(identity->gameObject());
}

std::vector<std::uint8_t> Replication::ParkOwnedBy(ConnectionId owner, NetworkIdentity* player) {
  std::vector<std::uint8_t> record;
  auto add = [&](NetworkIdentity& identity) {
    identity.owner_ = kNoConnection;
    identity.hasAuthority_ = false;
    identity.parked_ = true;
    for (int shift = 0; shift < 32; shift += 8) record.push_back(static_cast<std::uint8_t>(identity.netId_ >> shift));
  };
  if (player && player->owner_ == owner && player->netId_ != 0) add(*player);
  LiveList live(*this);
  for (NetworkIdentity* identity : live)
    if (identity->owner_ == owner && identity != player) add(*identity);
  return record;
}

template <class F>
void Replication::ForEachParked(std::span<const std::uint8_t> record, F&& fn) {
  for (std::size_t at = 0; at + 4 <= record.size(); at += 4) {
    const std::uint32_t netId =
        record[at] | record[at + 1] << 8 | record[at + 2] << 16 | static_cast<std::uint32_t>(record[at + 3]) << 24;
    NetworkIdentity* identity = Find(netId);
    if (identity && identity->parked_) fn(*identity, at == 0);
  }
}

NetworkIdentity* Replication::HandBack(std::span<const std::uint8_t> record, ServerConnection& connection) {
  NetworkIdentity* player = nullptr;
  ForEachParked(record, [&](NetworkIdentity& identity, bool first) {
    identity.owner_ = connection.id;
    identity.parked_ = false;
    if (first) player = &identity;
  });
  connection.player = Ref<NetworkIdentity>(player);
  return player;
}

void Replication::DestroyParked(std::span<const std::uint8_t> record) {
  ForEachParked(record, [&](NetworkIdentity& identity, bool) { device_.Destroy(identity.gameObject()); });
}

void Replication::SendDeltas(double now) {
  PooledWriter message = NetWriterPool::Local().Take();
  LiveList live(*this);
  for (NetworkIdentity* identity : live) {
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
    for (const auto& c : net_.connections_)
      if (c->ready && !c->local) net_.traffic_.stateBytesSent += blockBytes;
    if (!message->ok()) {
      device_.log().Error("Changes of \"{}\" are not sent: they could not be written", identity->gameObject().name());
      continue;
    }
    message->PatchUInt8(4, count);
    net_.SendToReadyClients(MessageId::Update, message->bytes(), false);
  }
}

// ---- Client side ----------------------------------------------------------------

void Replication::OnSpawn(ConnectionId from, NetReader& reader) {
  std::uint32_t netId = 0, sceneId = 0;
  NetString templateName;
  glm::vec3 position;
  glm::quat rotation;
  std::uint8_t flags = 0, count = 0;
  if (!reader.ReadUInt32(netId) || !reader.ReadUInt32(sceneId) || !reader.ReadString(templateName) ||
      !reader.ReadVec3(position) || !reader.ReadQuat(rotation) || !reader.ReadUInt8(flags) ||
      !reader.ReadUInt8(count)) {
    badInput_.Drop(from, "a Spawn message: {}", reader.error());
    return;
  }
  const float limit = net_.settings.spawnLimit;
  if (!(std::abs(position.x) <= limit && std::abs(position.y) <= limit && std::abs(position.z) <= limit)) {
    badInput_.Drop(from, "a Spawn of network id {}: a position outside the world", netId);
    return;
  }
  std::span<const std::uint8_t> blocks[NetworkIdentity::kMaxBehaviours];
  if (count > NetworkIdentity::kMaxBehaviours) {
    badInput_.Drop(from, "a Spawn of network id {}: {} behaviours is over the limit", netId, count);
    return;
  }
  for (std::uint8_t i = 0; i < count; ++i) {
    std::uint16_t length = 0;
    if (!reader.ReadUInt16(length) || !reader.ReadBlock(length, blocks[i])) {
      badInput_.Drop(from, "a Spawn of network id {}: {}", netId, reader.error());
      return;
    }
  }
  if (!reader.atEnd()) {
    badInput_.Drop(from, "a Spawn of network id {}: bytes after its last block", netId);
    return;
  }
  if (netId == 0 || spawned_.count(netId)) {
    badInput_.Drop(from, "a Spawn of network id {}: the id is {}", netId, netId == 0 ? "none" : "already in use");
    return;
  }
  if (spawnedCount() >= net_.settings.maxObjects) {
    badInput_.Drop(from, "a Spawn of network id {}: this device already holds {} networked objects", netId,
                   net_.settings.maxObjects);
    return;
  }

  NetworkIdentity* identity = nullptr;
  bool built = false;
  if (sceneId != 0) {
    for (auto& ref : sceneIdentities_)
      if (NetworkIdentity* candidate = ref.get(); candidate && candidate->sceneId_ == sceneId && candidate->netId_ == 0)
        identity = candidate;
    if (!identity) {
      badInput_.Drop(from, "a Spawn of network id {}: this scene has no networked object {}", netId, sceneId);
      return;
    }
  } else {
    if (!templateName || !device_.templates().Contains(*templateName)) {
      badInput_.Drop(from, "a Spawn of network id {}: template \"{}\" is not registered", netId,
                     templateName ? *templateName : std::string("(null)"));
      return;
    }
    GameObject* object = BuildFromTemplate(*templateName, position, rotation);
    identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!identity) {
      if (object) device_.Destroy(*object);
      badInput_.Drop(from, "a Spawn of network id {}: template \"{}\" has no NetworkIdentity", netId, *templateName);
      return;
    }
    built = true;
  }
  identity->CollectBehaviours();
  // The whole initial state is checked before any of it is applied.
  const char* problem = nullptr;
  if (identity->behaviourCount() != count) problem = "its behaviour count differs from this device's copy";
  for (std::uint8_t i = 0; !problem && i < count; ++i) {
    NetReader block(blocks[i], reader.resolver());
    NetworkBehaviour* b = identity->behaviour(i);
    if (!b)
      problem = "a behaviour is missing";
    else if (!b->CheckBlock(block, true))
      problem = block.error();
    else if (!block.atEnd())
      problem = "a block is longer than its variables";
  }
  if (problem) {
    if (built) device_.Destroy(identity->gameObject());
    badInput_.Drop(from, "a Spawn of network id {}: {}", netId, problem);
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
    NetReader block(blocks[i], reader.resolver());
    identity->behaviour(i)->Deserialize(block, true);
  }
  if (!built) identity->gameObject().SetActive(true);
}

void Replication::OnDestroy(ConnectionId from, NetReader& reader) {
  std::uint32_t netId = 0;
  if (!reader.ReadUInt32(netId) || !reader.atEnd()) {
    badInput_.Drop(from, "a Destroy message: {}", reader.failed() ? reader.error() : "bytes after the network id");
    return;
  }
  NetworkIdentity* identity = Find(netId);
  if (!identity) {
    badInput_.Drop(from, "a Destroy of network id {}: the id is unknown", netId);
    return;
  }
  device_.Destroy(identity->gameObject());
}

void Replication::OnUpdate(ConnectionId from, NetReader& reader) {
  std::uint32_t netId = 0;
  std::uint8_t count = 0;
  if (!reader.ReadUInt32(netId) || !reader.ReadUInt8(count)) {
    badInput_.Drop(from, "an Update message: {}", reader.error());
    return;
  }
  NetworkIdentity* identity = Find(netId);
  if (!identity) {
    badInput_.Drop(from, "an Update of network id {}: the id is unknown", netId);
    return;
  }
  struct Block {
    NetworkBehaviour* behaviour;
    std::span<const std::uint8_t> bytes;
  };
  Block blocks[NetworkIdentity::kMaxBehaviours];
  if (count > identity->behaviourCount()) {
    badInput_.Drop(from, "an Update of network id {}: {} blocks for {} behaviours", netId, count,
                   identity->behaviourCount());
    return;
  }
  for (std::uint8_t i = 0; i < count; ++i) {
    std::uint8_t index = 0;
    std::uint16_t length = 0;
    if (!reader.ReadUInt8(index) || !reader.ReadUInt16(length) || !reader.ReadBlock(length, blocks[i].bytes)) {
      badInput_.Drop(from, "an Update of network id {}: {}", netId, reader.error());
      return;
    }
    blocks[i].behaviour = identity->behaviour(index);
    if (!blocks[i].behaviour) {
      badInput_.Drop(from, "an Update of network id {}: it has no behaviour {}", netId, index);
      return;
    }
    NetReader check(blocks[i].bytes, reader.resolver());
    if (!blocks[i].behaviour->CheckBlock(check, false) || !check.atEnd()) {
      badInput_.Drop(from, "an Update of network id {} ({}): {}", netId, blocks[i].behaviour->networkClassName(),
                     check.failed() ? check.error() : "a block is longer than its variables");
      return;
    }
  }
  if (!reader.atEnd()) {
    badInput_.Drop(from, "an Update of network id {}: bytes after its last block", netId);
    return;
  }
  Ref<NetworkIdentity> alive(identity);
  for (std::uint8_t i = 0; i < count && alive; ++i) {
    NetReader block(blocks[i].bytes, reader.resolver());
    if (!blocks[i].behaviour->destroyed()) blocks[i].behaviour->Deserialize(block, false);
  }
}

}  // namespace vq
