#pragma once
// The networked objects of one device: which are spawned under which network id,
// the scene's networked objects in build order, and the messages that keep the
// copies alike. On the server it spawns (scene objects, template objects, players),
// sends a joiner every live object, sends each frame's deltas and tells clients of
// destroys; on a client its ClientReplication builds, updates and destroys copies as
// the host says.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/Ref.hpp"

namespace vq {

class BadInputLog;
class Device;
class GameObject;
class NetworkIdentity;
class NetworkManager;
struct ServerConnection;

class Replication {
 public:
  Replication(NetworkManager& net, Device& device, BadInputLog& badInput);
  ~Replication();
  Replication(const Replication&) = delete;
  Replication& operator=(const Replication&) = delete;

  // Bookkeeping, from NetworkIdentity's Awake and OnDestroy.
  void Register(NetworkIdentity& identity);
  void Unregister(NetworkIdentity& identity);
  NetworkIdentity* Find(std::uint32_t netId) const;
  std::size_t spawnedCount() const;

  // Server side.
  void StartSession();  // network ids and player poses count from the start again
  GameObject* SpawnFromTemplate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                                ConnectionId owner);
  bool Spawn(GameObject& object, ConnectionId owner);
  void SpawnSceneObjects();
  // A client that is ready (the host's own included): it gets every live object,
  // then its player object.
  void WelcomeReadyConnection(ServerConnection& connection);
  void DestroyOwnedBy(ConnectionId owner);
  // The owner's connection is lost: its objects stay, owned by nobody, and wait for a
  // rejoin. The record names them (u32 network ids, the player object first); empty
  // when the connection owned nothing.
  std::vector<std::uint8_t> ParkOwnedBy(ConnectionId owner, NetworkIdentity* player);
  // A rejoining connection takes back what the record names (those still parked);
  // the player object becomes its player again. The player object, or nullptr when
  // it is gone.
  NetworkIdentity* HandBack(std::span<const std::uint8_t> record, ServerConnection& connection);
  // The grace time is over: the parked objects the record names go, everywhere.
  void DestroyParked(std::span<const std::uint8_t> record);
  // Sends the changes that are due, object by object in network id order. Only the
  // objects noted as changed are visited (NoteChange), so a frame costs what changed,
  // not what is spawned.
  void SendDeltas(double now);
  // From a networked behaviour whose dirty mask was clear: its object has a change to
  // send, due at `due` (the behaviour's last send plus its interval). Only spawned
  // objects of this device's server are noted; spawning sends the whole state anyway.
  void NoteChange(NetworkIdentity& identity, double due);

  // Session end: objects built from templates go, scene objects forget their ids.
  void ClearObjects();
  // The scene goes: its objects (copies included) go with it.
  void ForgetSpawned() { ClearSpawned(); }
  // A scene was built: numbers its networked objects 1, 2, ... in build order.
  void CollectSceneObjects();
  // A pure client keeps the scene's networked objects inactive until the host spawns them.
  void DeactivateSceneObjects();

 private:
  friend class ClientReplication;  // a pure client's copies, built as the host says
  // The spawned objects in network id order. The list is kept between frames and
  // built again only after an object joined or left the spawned set, so a frame that
  // spawns and destroys nothing neither walks the map nor allocates. A loop skips the
  // objects destroyed since the list was built (also those destroyed by the loop
  // itself). Loops over it must not nest: nothing called inside one takes it again.
  class LiveList {
   public:
    explicit LiveList(Replication& replication);
    ~LiveList();
    LiveList(const LiveList&) = delete;
    LiveList& operator=(const LiveList&) = delete;

    class Iterator {
     public:
      using Inner = std::vector<Ref<NetworkIdentity>>::const_iterator;
      Iterator(Inner at, Inner end) : at_(at), end_(end) { SkipDead(); }
      NetworkIdentity* operator*() const { return at_->raw(); }
      Iterator& operator++() {
        ++at_;
        SkipDead();
        return *this;
      }
      bool operator==(const Iterator& other) const { return at_ == other.at_; }

     private:
      void SkipDead() {
        while (at_ != end_ && !*at_) ++at_;
      }
      Inner at_, end_;
    };
    Iterator begin() const { return {replication_.live_.begin(), replication_.live_.end()}; }
    Iterator end() const { return {replication_.live_.end(), replication_.live_.end()}; }

   private:
    Replication& replication_;
  };

  // Every change to the spawned set goes through these, so the live list knows to
  // be built again.
  void AddSpawned(NetworkIdentity& identity);
  void EraseSpawned(std::map<std::uint32_t, Ref<NetworkIdentity>>::iterator at);
  void ClearSpawned();

  // The objects with changes to send. An object stays listed while any of its
  // behaviours has a dirty mask (one waiting for its interval too); its entry holds
  // the earliest time one of them is due, so a frame passes over the rest without
  // touching them. Entries are unordered; the due ones are sorted by network id.
  struct Changed {
    Ref<NetworkIdentity> identity;
    double due = 0.0;
  };
  void ForgetChange(NetworkIdentity& identity);
  void RemoveChanged(std::size_t slot);
  void ClearChanged();
  // Sends the object's behaviours whose interval is over; returns when the first of
  // those still waiting is due (infinity when none waits).
  double SendChangesOf(NetworkIdentity& identity, double now, NetWriter& state, NetWriter& message);

  bool SpawnIdentity(NetworkIdentity& identity, ConnectionId owner, bool asPlayer);
  bool WriteSpawn(NetWriter& out, NetworkIdentity& identity);
  void SendSpawn(ServerConnection& connection, NetworkIdentity& identity, const NetWriter& body);
  void AddPlayer(ServerConnection& connection);
  GameObject* BuildFromTemplate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation);
  template <class F>
  void ForEachParked(std::span<const std::uint8_t> record, F&& fn);

  NetworkManager& net_;
  Device& device_;
  BadInputLog& badInput_;

  std::map<std::uint32_t, Ref<NetworkIdentity>> spawned_;  // by network id (spawn order)
  std::vector<Ref<NetworkIdentity>> identities_;           // every live networked object
  std::vector<Ref<NetworkIdentity>> sceneIdentities_;      // this scene's, in build order
  std::vector<Ref<NetworkIdentity>> live_;                 // spawned_'s objects; see LiveList
  std::vector<Changed> changed_;
  std::vector<std::pair<std::uint32_t, NetworkIdentity*>> dueNow_;  // this frame's, kept for its room
  bool liveStale_ = true;
  bool liveInUse_ = false;
  std::uint32_t nextNetId_ = 1;
  int playersMade_ = 0;
  // Set while a template is built for the network: the identities that wake are its.
  bool buildingFromNetwork_ = false;
  std::string pendingTemplate_;
};

}  // namespace vq
