/*
 * Keeps the set of networked objects and, on the server, sends their spawns, changes and removals
 * to the ready clients. Identities register here; spawning gives one a network id, puts it in
 * spawned_ and sends its full state, after which its changes gather in changed_ until SendDeltas
 * finds them due. A connection that becomes ready gets each live object first and its player
 * object after that. When an owner is lost, its objects can be parked under a byte record of their
 * ids, which later hands them back or destroys them.
 */
#include "Replication.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Admission.hpp"
#include "BadInputLog.hpp"
#include "Protocol.hpp"
#include "ServerConnection.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

namespace {
// A change is looked at from this long before its due time, so that rounding in the
// due time never holds back one the interval test below would send.
constexpr double kDueSlack = 1e-3;
}  // namespace

Replication::Replication(NetworkManager& net, Device& device, BadInputLog& badInput)
    : net_(net), device_(device), badInput_(badInput) {}

Replication::~Replication() {
  // An identity may outlive this object, so its back pointer and its slot in changed_ are cleared
  // here.
  for (auto& ref : identities_)
    if (NetworkIdentity* identity = ref.get()) {
      identity->replication_ = nullptr;
      identity->changedSlot_ = -1;
    }
}

// Gives a loop a list to walk that stays put while objects come and go: AddSpawned and
// EraseSpawned touch spawned_ and mark the list stale, and the rebuild waits for the next
// LiveList. live_ is shared, so a second LiveList inside such a loop could rebuild it under the
// first; hence the assertion.
Replication::LiveList::LiveList(Replication& replication) : replication_(replication) {
  VQ_ASSERT(!replication_.liveInUse_, "the list of live objects is taken while a loop over it runs");
  replication_.liveInUse_ = true;
  if (!replication_.liveStale_) return;
  replication_.live_.clear();
  for (auto& [id, ref] : replication_.spawned_)
    if (ref) replication_.live_.push_back(ref);
  replication_.liveStale_ = false;
}

Replication::LiveList::~LiveList() { replication_.liveInUse_ = false; }

void Replication::AddSpawned(NetworkIdentity& identity) {
  spawned_[identity.netId_] = Ref<NetworkIdentity>(&identity);
  liveStale_ = true;
}

void Replication::EraseSpawned(std::map<std::uint32_t, Ref<NetworkIdentity>>::iterator at) {
  spawned_.erase(at);
  liveStale_ = true;
}

void Replication::ClearSpawned() {
  spawned_.clear();
  liveStale_ = true;
  ClearChanged();
}

// ---- Changed objects --------------------------------------------------------------

void Replication::NoteChange(NetworkIdentity& identity, double due) {
  // Network id 0 means not spawned. Such an object needs no delta, as its spawn will carry the
  // full state.
  if (!identity.isServer_ || identity.netId_ == 0) return;
  if (identity.changedSlot_ >= 0) {
    // An object has one entry, and the earliest due time wins: listed for 5.0, a change due at 4.2
    // moves it to 4.2, and one due at 6.0 leaves it.
    double& listed = changed_[static_cast<std::size_t>(identity.changedSlot_)].due;
    listed = std::min(listed, due);
    return;
  }
  identity.changedSlot_ = static_cast<int>(changed_.size());
  changed_.push_back(Changed{Ref<NetworkIdentity>(&identity), due});
}

void Replication::ForgetChange(NetworkIdentity& identity) {
  if (identity.changedSlot_ >= 0) RemoveChanged(static_cast<std::size_t>(identity.changedSlot_));
}

// Fills the gap with the last entry instead of shifting the rest. With five entries, removing slot
// 1 moves slot 4 there, and the moved identity's changedSlot_ must follow. A loop that removes
// while walking has to look at the same slot again.
void Replication::RemoveChanged(std::size_t slot) {
  if (NetworkIdentity* gone = changed_[slot].identity.get()) gone->changedSlot_ = -1;
  if (slot + 1 != changed_.size()) {
    changed_[slot] = std::move(changed_.back());
    if (NetworkIdentity* moved = changed_[slot].identity.get()) moved->changedSlot_ = static_cast<int>(slot);
  }
  changed_.pop_back();
}

void Replication::ClearChanged() {
  for (Changed& c : changed_)
    if (NetworkIdentity* identity = c.identity.get()) identity->changedSlot_ = -1;
  changed_.clear();
}

// ---- Bookkeeping ----------------------------------------------------------------

void Replication::Register(NetworkIdentity& identity) {
  VQ_ASSERT(std::none_of(identities_.begin(), identities_.end(), [&](const auto& r) { return r.raw() == &identity; }),
            "\"{}\" registers its network identity twice", identity.gameObject().name());
  identity.replication_ = this;
  if (buildingFromNetwork_) {
    identity.fromTemplate_ = true;
    identity.templateName_ = pendingTemplate_;
  }
  identities_.emplace_back(&identity);
}

void Replication::Unregister(NetworkIdentity& identity) {
  ForgetChange(identity);
  identity.replication_ = nullptr;
  const std::uint32_t id = identity.netId_;
  if (id != 0) {
    auto it = spawned_.find(id);
    // Ids start over with each session, so the entry under this id may belong to another object.
    // Only a match on the identity itself removes it and tells the clients.
    if (it != spawned_.end() && it->second.raw() == &identity) {
      EraseSpawned(it);
      if (net_.serverActive() && identity.isServer_) {
        // Destroying on the host removes the copy everywhere.
        PooledWriter w = NetWriterPool::Local().Take();
        DestroyMessage{id}.Write(*w);
        net_.admission_->SendToReady(MessageId::Destroy, w->bytes(), false);
      }
    }
  }
  // Entries whose object is already gone are swept out in the same pass.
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

// Objects built from a template are destroyed, while those of the scene are reset and stay. The
// inner block ends the LiveList before ClearSpawned empties the set it was made from.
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
  ClearSpawned();
}

void Replication::CollectSceneObjects() {
  identities_.erase(std::remove_if(identities_.begin(), identities_.end(), [](const auto& r) { return !r; }),
                    identities_.end());
  sceneIdentities_.clear();
  std::uint32_t nextSceneId = 1;
  for (auto& ref : identities_) {
    NetworkIdentity* identity = ref.get();
    if (!identity || identity->fromTemplate_ || identity->netId_ != 0 || identity->sceneId_ != 0) continue;
    // Numbers follow the order of registration, so two devices agree on them as long as their
    // scenes register identities in the same order. They start at 1 because 0 in a Spawn means
    // built from a template.
    identity->sceneId_ = nextSceneId++;
    sceneIdentities_.push_back(ref);
  }
}

void Replication::DeactivateSceneObjects() {
  for (auto& ref : sceneIdentities_)
    if (NetworkIdentity* identity = ref.get()) identity->gameObject().SetActive(false);
}

// The flag and the name are set just around Instantiate: an identity that registers during it is
// marked by Register as built from this template.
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
  // Id 0 stands for "not spawned", so the first object gets 1.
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
  // The object was made here for this spawn, so a refusal removes it again: the caller gets a
  // spawned object or null.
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
  // An object that was built some other way takes its own name as its template name. SpawnIdentity
  // then refuses it unless a template of that name is registered, because clients could not build
  // it.
  if (!identity->fromTemplate_) {
    identity->fromTemplate_ = true;
    identity->templateName_ = object.name();
  }
  return SpawnIdentity(*identity, owner, false);
}

// The checks come before any change, so a refused identity keeps the state it came with. After
// them the order counts: behaviours are collected and the id and flags set before WriteSpawn reads
// them.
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
  // These flags describe this device's copy. For an object owned by a remote connection both stay
  // false here, and the owner learns of its authority from the flags byte SendSpawn patches in.
  identity.hasAuthority_ = owner == kLocalConnection;
  identity.isLocalPlayer_ = asPlayer && owner == kLocalConnection;
  AddSpawned(identity);

  PooledWriter body = NetWriterPool::Local().Take();
  // The body is written once for all connections with its flags at 0.
  const bool ok = WriteSpawn(*body, identity);
  // Every ready client now has the current values; what changes next goes in deltas.
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i)
    if (NetworkBehaviour* b = identity.behaviour(i)) b->ClearDirtyMask();
  if (ok)
    for (auto& c : net_.admission_->all())
      if (c->ready && !c->local) SendSpawn(*c, identity, *body);
  return true;
}

// Writes the whole Spawn payload into `out`, which should be empty, as SendSpawn patches the flags
// at an offset counted from its start. False means the payload must not be sent.
bool Replication::WriteSpawn(NetWriter& out, NetworkIdentity& identity) {
  SpawnMessage spawn;
  spawn.netId = identity.netId_;
  spawn.sceneId = identity.fromTemplate_ ? 0 : identity.sceneId_;
  spawn.templateName = identity.fromTemplate_ ? identity.templateName_ : std::string();
  spawn.position = identity.transform().position();
  spawn.rotation = identity.transform().rotation();
  spawn.flags = 0;  // set per connection
  spawn.count = static_cast<std::uint8_t>(identity.behaviourCount());
  // Every behaviour's initial block, end to end; the message points into it.
  PooledWriter state = NetWriterPool::Local().Take();
  // One more entry than behaviours, so that block i runs from starts[i] to starts[i + 1]. Blocks
  // of 10, 0 and 6 bytes give 0, 10, 10, 16. A missing behaviour leaves an empty block, which
  // keeps the later ones at their index.
  std::array<std::size_t, NetworkIdentity::kMaxBehaviours + 1> starts{};
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i) {
    starts[i] = state->size();
    if (NetworkBehaviour* b = identity.behaviour(i)) b->Serialize(*state, true);
    // The length in front of each block is a u16, so 65535 bytes is the most it can tell.
    if (state->size() - starts[i] > 0xFFFF) {
      device_.log().Error("\"{}\": the state of behaviour {} is too large to send", identity.gameObject().name(), i);
      return false;
    }
  }
  starts[identity.behaviourCount()] = state->size();
  // The spans are taken once all blocks are written, since a growing buffer may move the bytes
  // written earlier.
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i)
    spawn.blocks[i] = state->bytes().subspan(starts[i], starts[i + 1] - starts[i]);
  spawn.Write(out);
  if (!state->ok() || !out.ok()) {
    device_.log().Error("\"{}\" is not sent to clients: its state could not be written", identity.gameObject().name());
    return false;
  }
  return true;
}

// Sends the shared body as it is to a connection that doesn't own the object. The owner gets a
// copy with its flags patched in, so that the body stays at 0 for the next connection.
void Replication::SendSpawn(ServerConnection& connection, NetworkIdentity& identity, const NetWriter& body) {
  std::uint8_t flags = 0;
  if (identity.owner_ == connection.id) {
    flags |= SpawnMessage::kOwned;
    if (connection.player.raw() == &identity) flags |= SpawnMessage::kLocalPlayer;
  }
  if (flags == 0) {
    net_.admission_->Send(connection, MessageId::Spawn, body.bytes());
    return;
  }
  // Must be the length WriteSpawn wrote: a 5-byte template name puts the flags at 4 + 4 + 2 + 5 +
  // 28 = 43, and a scene object, with its empty name, at 38.
  const std::size_t nameBytes = identity.fromTemplate_ ? identity.templateName_.size() : 0;
  PooledWriter copy = NetWriterPool::Local().Take();
  copy->WriteBytes(body.bytes());
  copy->PatchUInt8(SpawnMessage::FlagsOffset(nameBytes), flags);
  net_.admission_->Send(connection, MessageId::Spawn, copy->bytes());
}

void Replication::SpawnSceneObjects() {
  if (!net_.serverActive()) return;
  // Scene objects start without an owner. One that already has a network id is passed over, so a
  // repeated call does not spawn it twice.
  for (auto& ref : sceneIdentities_)
    if (NetworkIdentity* identity = ref.get(); identity && identity->netId_ == 0)
      SpawnIdentity(*identity, kNoConnection, false);
}

void Replication::WelcomeReadyConnection(ServerConnection& connection) {
  VQ_ASSERT(!connection.ready, "connection {} is welcomed twice", connection.id);
  // Set first, because SpawnIdentity sends to ready connections: whatever is spawned from now on,
  // the player object included, reaches this one that way, and the loop below covers what was
  // there before.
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
  // Comes after the loop, so a new player object is sent once by its own spawn and not a second
  // time from the live list.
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
  // playersMade_ is 0 for the first player of a session and goes up even if the build below fails,
  // so a number is not handed out twice. Without a callback the player starts at the origin,
  // unrotated.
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
  // Set before the spawn, because SendSpawn compares against connection.player to decide on
  // kLocalPlayer. Both failure paths after the build destroy the object, and this one clears the
  // reference as well.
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

// Takes the owner away from its objects but leaves them spawned, marked as parked. The record it
// returns is their network ids, which HandBack and DestroyParked read again. The player's id goes
// in ahead of the loop because HandBack takes the entry at offset 0 for the player.
std::vector<std::uint8_t> Replication::ParkOwnedBy(ConnectionId owner, NetworkIdentity* player) {
  std::vector<std::uint8_t> record;
  auto add = [&](NetworkIdentity& identity) {
    identity.owner_ = kNoConnection;
    identity.hasAuthority_ = false;
    identity.parked_ = true;
    // Lowest byte first: id 258 becomes 2, 1, 0, 0.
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
  // Reads the ids back four bytes at a time; a shorter rest is ignored. Objects that are gone or
  // no longer parked are skipped, and the "first" mark belongs to offset 0, so it doesn't pass to
  // the next entry if the first object is gone.
  for (std::size_t at = 0; at + 4 <= record.size(); at += 4) {
    const std::uint32_t netId =
        record[at] | record[at + 1] << 8 | record[at + 2] << 16 | static_cast<std::uint32_t>(record[at + 3]) << 24;
    NetworkIdentity* identity = Find(netId);
    if (identity && identity->parked_) fn(*identity, at == 0);
  }
}

// Has to run before WelcomeReadyConnection: the spawns sent there then carry the owner's flags,
// and AddPlayer sees a player and makes none. If the player object did not survive, this returns
// null and AddPlayer builds a new one.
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

// Works in two passes. The first collects the due objects without sending, since ForgetChange
// reorders changed_; the second sends them and either drops each from the list or gives it its
// next due time.
void Replication::SendDeltas(double now) {
  dueNow_.clear();
  for (std::size_t slot = 0; slot < changed_.size();) {
    const Changed& c = changed_[slot];
    if (now + kDueSlack < c.due) {
      ++slot;
      continue;
    }
    NetworkIdentity* identity = c.identity.get();
    if (!identity || !identity->isServer_ || identity->netId_ == 0) {
      // The last entry has moved into this slot, so `slot` stays where it is.
      RemoveChanged(slot);  // gone, or no longer spawned by this server
      continue;
    }
    dueNow_.emplace_back(identity->netId_, identity);
    ++slot;
  }
  if (dueNow_.empty()) return;
  // Clients read the objects' updates in network id order, as the spawned set lists them.
  std::sort(dueNow_.begin(), dueNow_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  PooledWriter state = NetWriterPool::Local().Take();    // the changed blocks, end to end
  PooledWriter message = NetWriterPool::Local().Take();  // the Update around them
  for (const auto& [netId, identity] : dueNow_) {
    // A behaviour still waiting for its interval keeps the object listed until then.
    const double next = SendChangesOf(*identity, now, *state, *message);
    if (next == std::numeric_limits<double>::infinity())
      ForgetChange(*identity);
    else
      changed_[static_cast<std::size_t>(identity->changedSlot_)].due = next;
  }
}

// Sends one Update with the behaviours that are dirty and past their interval. Returns the
// earliest time at which a held-back one falls due, or infinity when none waits, which tells
// SendDeltas to drop the object from the list.
double Replication::SendChangesOf(NetworkIdentity& identity, double now, NetWriter& state, NetWriter& message) {
  double waiting = std::numeric_limits<double>::infinity();
  state.Clear();
  UpdateMessage update;
  update.netId = identity.netId_;
  std::array<std::size_t, NetworkIdentity::kMaxBehaviours + 1> starts{};
  for (std::size_t i = 0; i < identity.behaviourCount(); ++i) {
    NetworkBehaviour* b = identity.behaviour(i);
    if (!b || b->dirtyMask_ == 0) continue;
    const double interval = static_cast<double>(b->syncInterval);
    // With an interval of 0.1 and a last send at 5.0, a call at 5.04 holds the behaviour back and
    // reports 5.1. Its dirty mask stays set, so the change isn't lost.
    if (now - b->lastSyncTime_ < interval - 1e-6) {
      waiting = std::min(waiting, b->lastSyncTime_ + interval);
      continue;
    }
    // Blocks are packed by update.count, not by i: if behaviours 1 and 3 are sent, they become
    // blocks 0 and 1 and carry their own number in `index`.
    starts[update.count] = state.size();
    update.blocks[update.count].index = static_cast<std::uint8_t>(i);
    b->Serialize(state, false);
    b->ClearDirtyMask();
    b->lastSyncTime_ = now;
    ++update.count;
  }
  if (update.count == 0) return waiting;
  // Closes the last block. As in WriteSpawn, the spans wait until the buffer has stopped growing.
  starts[update.count] = state.size();
  for (std::uint8_t k = 0; k < update.count; ++k)
    update.blocks[k].bytes = state.bytes().subspan(starts[k], starts[k + 1] - starts[k]);
  // Counts the blocks once per remote receiver, without ids and lengths: 40 bytes to three ready
  // clients add 120.
  for (const auto& c : net_.admission_->all())
    if (c->ready && !c->local) net_.traffic_.stateBytesSent += state.size();
  message.Clear();
  update.Write(message);
  if (!state.ok() || !message.ok()) {
    device_.log().Error("Changes of \"{}\" are not sent: they could not be written", identity.gameObject().name());
    return waiting;
  }
  net_.admission_->SendToReady(MessageId::Update, message.bytes(), false);
  return waiting;
}

}  // namespace vq
