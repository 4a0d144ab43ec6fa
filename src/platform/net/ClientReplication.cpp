/*
 * Turns the host's Spawn, Destroy and Update messages into changes to this device's copies of
 * networked objects. Each handler decodes its message, checks it against what exists here and only
 * then applies it; a message that fails is dropped through BadInputLog. A Spawn either claims an
 * object already in the scene or builds one from a template, then registers it with Replication
 * under the id that later Updates and Destroys look up. Blocks are read twice, first by CheckBlock
 * and then by Deserialize, each time with a fresh reader.
 */
#include "ClientReplication.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "BadInputLog.hpp"
#include "Replication.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

ClientReplication::ClientReplication(Replication& objects, const NetworkManager::Settings& settings, Device& device,
                                     BadInputLog& badInput)
    : objects_(objects), settings_(settings), device_(device), badInput_(badInput) {}

void ClientReplication::OnSpawn(ConnectionId from, NetReader& reader) {
  // Decode: the message's shape.
  SpawnMessage spawn;
  if (!spawn.Read(reader)) {
    if (spawn.headRead)
      badInput_.Drop(from, "a Spawn of network id {}: {}", spawn.netId, reader.error());
    else
      badInput_.Drop(from, "a Spawn message: {}", reader.error());
    return;
  }
  // Check: what it asks for is possible here, and its blocks fit the copy.
  NetworkIdentity* identity = nullptr;
  // True when this call created the object. A later failure must then destroy it, while a scene
  // object is left in place for another Spawn.
  bool built = false;
  if (const std::string problem = CheckSpawn(spawn); !problem.empty()) {
    badInput_.Drop(from, "a Spawn of network id {}: {}", spawn.netId, problem);
    return;
  }
  if (spawn.sceneId != 0) {
    // Only a scene object without a network id can be claimed, so a second Spawn for one already
    // in use finds nothing and is dropped.
    for (auto& ref : objects_.sceneIdentities_)
      if (NetworkIdentity* candidate = ref.get();
          candidate && candidate->sceneId_ == spawn.sceneId && candidate->netId_ == 0)
        identity = candidate;
    if (!identity) {
      badInput_.Drop(from, "a Spawn of network id {}: this scene has no networked object {}", spawn.netId,
                     spawn.sceneId);
      return;
    }
  } else {
    GameObject* object = objects_.BuildFromTemplate(*spawn.templateName, spawn.position, spawn.rotation);
    identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!identity) {
      if (object) device_.Destroy(*object);
      badInput_.Drop(from, "a Spawn of network id {}: template \"{}\" has no NetworkIdentity", spawn.netId,
                     *spawn.templateName);
      return;
    }
    built = true;
  }
  // Must run before CheckBlocks, which compares the behaviour count with the message and looks
  // behaviours up by index.
  identity->CollectBehaviours();
  if (const char* problem = CheckBlocks(spawn, *identity, reader.resolver()); problem) {
    if (built) device_.Destroy(identity->gameObject());
    badInput_.Drop(from, "a Spawn of network id {}: {}", spawn.netId, problem);
    return;
  }
  // Apply.
  identity->netId_ = spawn.netId;
  identity->isClient_ = true;
  identity->isServer_ = false;
  identity->hasAuthority_ = (spawn.flags & SpawnMessage::kOwned) != 0;
  identity->isLocalPlayer_ = (spawn.flags & SpawnMessage::kLocalPlayer) != 0;
  objects_.AddSpawned(*identity);
  // A template copy was already built at this place; a scene object still stands where the scene
  // put it.
  if (!built) identity->transform().SetPositionAndRotation(spawn.position, spawn.rotation);
  for (std::uint8_t i = 0; i < spawn.count; ++i) {
    NetReader block(spawn.blocks[i], reader.resolver());
    identity->behaviour(i)->Deserialize(block, true);
  }
  // Activated last, so a scene object comes alive with the host's position and variables rather
  // than the scene's own.
  if (!built) identity->gameObject().SetActive(true);
}

std::string ClientReplication::CheckSpawn(const SpawnMessage& spawn) {
  const float limit = settings_.spawnLimit;
  const glm::vec3& p = spawn.position;
  // Written as a negated "within limits" test so that NaN is refused too: each comparison with NaN
  // is false, while a plain "greater than limit" test would let it through.
  if (!(std::abs(p.x) <= limit && std::abs(p.y) <= limit && std::abs(p.z) <= limit))
    return "a position outside the world";
  if (spawn.netId == 0) return "the id is none";
  if (objects_.spawned_.count(spawn.netId)) return "the id is already in use";
  // With maxObjects at 500, the 500th object is still accepted and the 501st is refused.
  if (objects_.spawnedCount() >= settings_.maxObjects)
    return fmt::format("this device already holds {} networked objects", settings_.maxObjects);
  // A scene id of zero means the object comes from a template. The name has to be present here,
  // because OnSpawn dereferences it without another look.
  if (spawn.sceneId == 0 && (!spawn.templateName || !device_.templates().Contains(*spawn.templateName)))
    return fmt::format("template \"{}\" is not registered", spawn.templateName.value_or("(null)"));
  return {};
}

const char* ClientReplication::CheckBlocks(const SpawnMessage& spawn, NetworkIdentity& identity,
                                           const NetIdResolver* resolver) {
  // The whole initial state is checked before any of it is applied.
  if (identity.behaviourCount() != spawn.count) return "its behaviour count differs from this device's copy";
  for (std::uint8_t i = 0; i < spawn.count; ++i) {
    NetReader block(spawn.blocks[i], resolver);
    NetworkBehaviour* b = identity.behaviour(i);
    if (!b) return "a behaviour is missing";
    if (!b->CheckBlock(block, true)) return block.error();
    // Leftover bytes mean the host's behaviour has other variables than this one, even though the
    // part that was read made sense.
    if (!block.atEnd()) return "a block is longer than its variables";
  }
  return nullptr;
}

void ClientReplication::OnDestroy(ConnectionId from, NetReader& reader) {
  DestroyMessage destroy;
  if (!destroy.Read(reader)) {
    badInput_.Drop(from, "a Destroy message: {}", reader.error());
    return;
  }
  NetworkIdentity* identity = objects_.Find(destroy.netId);
  if (!identity) {
    badInput_.Drop(from, "a Destroy of network id {}: the id is unknown", destroy.netId);
    return;
  }
  device_.Destroy(identity->gameObject());
}

void ClientReplication::OnUpdate(ConnectionId from, NetReader& reader) {
  UpdateMessage update;
  if (!update.Read(reader)) {
    if (update.headRead)
      badInput_.Drop(from, "an Update of network id {}: {}", update.netId, reader.error());
    else
      badInput_.Drop(from, "an Update message: {}", reader.error());
    return;
  }
  NetworkIdentity* identity = objects_.Find(update.netId);
  if (!identity) {
    badInput_.Drop(from, "an Update of network id {}: the id is unknown", update.netId);
    return;
  }
  // Every block is checked before any is applied.
  std::array<NetworkBehaviour*, NetworkIdentity::kMaxBehaviours> behaviours{};
  for (std::uint8_t i = 0; i < update.count; ++i) {
    // Unlike a spawn, an update names the behaviour of each block by index, so it can carry just
    // some of them. The pointers are kept for the apply loop below.
    behaviours[i] = identity->behaviour(update.blocks[i].index);
    if (!behaviours[i]) {
      badInput_.Drop(from, "an Update of network id {}: it has no behaviour {}", update.netId, update.blocks[i].index);
      return;
    }
    NetReader check(update.blocks[i].bytes, reader.resolver());
    if (!behaviours[i]->CheckBlock(check, false) || !check.atEnd()) {
      badInput_.Drop(from, "an Update of network id {} ({}): {}", update.netId, behaviours[i]->networkClassName(),
                     check.failed() ? check.error() : "a block is longer than its variables");
      return;
    }
  }
  // Deserialize may run game code that destroys this object. The Ref notices that and stops the
  // loop, where the raw pointer would be left dangling.
  Ref<NetworkIdentity> alive(identity);
  for (std::uint8_t i = 0; i < update.count && alive; ++i) {
    NetReader block(update.blocks[i].bytes, reader.resolver());
    // A single behaviour can also be destroyed by an earlier block while its object lives on; its
    // block is then skipped.
    if (!behaviours[i]->destroyed()) behaviours[i]->Deserialize(block, false);
  }
}

}  // namespace vq
