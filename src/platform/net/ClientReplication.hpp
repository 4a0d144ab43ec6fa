#pragma once
// A pure client's side of replication: the host's Spawn, Update and Destroy messages.
// Each is decoded whole (its shape), checked (what it asks for exists or may be made
// here, and every block fits this device's copy) and only then applied, so a bad
// message changes nothing.
#include <string>

#include "Protocol.hpp"
#include "platform/net/NetReader.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/net/NetworkTypes.hpp"

namespace vq {

class BadInputLog;
class Device;
class NetworkIdentity;
class Replication;

class ClientReplication {
 public:
  ClientReplication(Replication& objects, const NetworkManager::Settings& settings, Device& device,
                    BadInputLog& badInput);

  void OnSpawn(ConnectionId from, NetReader& reader);
  void OnDestroy(ConnectionId from, NetReader& reader);
  void OnUpdate(ConnectionId from, NetReader& reader);

 private:
  // A Spawn's checks before anything is built (what is wrong, or nothing), and its
  // blocks against the copy (what is wrong, or nullptr).
  std::string CheckSpawn(const SpawnMessage& spawn);
  const char* CheckBlocks(const SpawnMessage& spawn, NetworkIdentity& identity, const NetIdResolver* resolver);

  Replication& objects_;
  const NetworkManager::Settings& settings_;
  Device& device_;
  BadInputLog& badInput_;
};

}  // namespace vq
