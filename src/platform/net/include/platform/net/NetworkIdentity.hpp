#pragma once
// Makes an object networked: put it on the root of an object template (or of a scene
// object) whose behaviours replicate. The host spawns the object, which gives it a
// 32-bit network id (0 = not spawned) and, for a player object, an owning
// connection; every client then holds its own copy built from the same template.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace vq {

class NetworkBehaviour;
class NetworkManager;
class Replication;

class NetworkIdentity : public Component {
 public:
  std::uint32_t netId() const { return netId_; }
  // Server side: the connection that owns the object (kNoConnection for the host's own
  // objects such as enemies and pickups).
  ConnectionId ownerConnection() const { return owner_; }
  // This device runs the server and spawned the object.
  bool isServer() const { return isServer_; }
  // This device's client (the host's own included) holds the object.
  bool isClient() const { return isClient_; }
  // The object is this device's own player object.
  bool isLocalPlayer() const { return isLocalPlayer_; }
  // This device may send commands on the object: it is the local player or the server
  // assigned it to this device.
  bool hasAuthority() const { return hasAuthority_; }
  // Server side: the owner's connection was lost and the object waits, owned by nobody,
  // for its device to come back within the rejoin grace time.
  bool parked() const { return parked_; }

  // The template the object was built from (clients build their copy from it).
  const std::string& templateName() const { return templateName_; }
  // Scene objects: their place among the scene's networked objects (1, 2, ...); 0 for
  // objects built from a template.
  std::uint32_t sceneId() const { return sceneId_; }

  // Networked behaviours on the object and its children, in hierarchy and component
  // order; a message for behaviour i goes to behaviours()[i].
  std::size_t behaviourCount() const { return behaviours_.size(); }
  NetworkBehaviour* behaviour(std::size_t index) const;

  static constexpr std::size_t kMaxBehaviours = 64;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class NetworkBehaviour;  // reports its changes to replication_
  friend class NetworkManager;
  friend class ClientReplication;
  friend class Replication;
  void CollectBehaviours();
  void ResetNetworkState();

  std::uint32_t netId_ = 0;
  std::uint32_t sceneId_ = 0;
  ConnectionId owner_ = kNoConnection;
  bool isServer_ = false;
  bool isClient_ = false;
  bool isLocalPlayer_ = false;
  bool hasAuthority_ = false;
  bool parked_ = false;
  bool fromTemplate_ = false;
  bool collected_ = false;
  // The replication that keeps this object's changes (set while it is registered), and
  // the object's place in its list of objects with changes to send (-1: none).
  Replication* replication_ = nullptr;
  int changedSlot_ = -1;
  std::string templateName_;
  std::vector<Ref<NetworkBehaviour>> behaviours_;
};

}  // namespace vq
