#pragma once
// Base of every networked game class: a component on an object that carries a
// NetworkIdentity, with the replicated-variable table (SyncVar members), the 64-bit
// dirty mask and hook guard, the state serialisation the networking layer calls, and
// the senders for the class's commands and client RPCs.
//
//   class Shoot : public vq::NetworkBehaviour {
//    public:
//     std::string_view networkClassName() const override { return "Shoot"; }
//     vq::SyncVar<bool> shoot{*this, 0, "shoot"};
//     vq::SyncVar<int> weaponIndex{*this, 1, "weaponIndex"};
//     vq::SyncVar<glm::vec2> syncInput{*this, 2, "syncInput"};
//
//    private:
//     void OnCmdSyncShoot(bool value) { shoot.Set(value); }  // runs on the host
//    public:
//     VQ_COMMAND(Shoot, CmdSyncShoot);
//   };
//
// (A call's handler must be declared before the call member that names it.)
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/RemoteCalls.hpp"
#include "platform/net/SyncVar.hpp"
#include "platform/runtime/Component.hpp"

namespace vq {

class NetworkIdentity;

class NetworkBehaviour : public Component {
 public:
  // The class's name on the wire; with a call's name it identifies the call.
  virtual std::string_view networkClassName() const = 0;
  // Seconds between two sends of this behaviour's changed variables (a template
  // setting; the game's code does not set it).
  float syncInterval = 0.1f;

  NetworkIdentity* identity() const;
  std::uint32_t netId() const;
  bool isServer() const;
  bool isClient() const;
  bool isLocalPlayer() const;
  bool hasAuthority() const;
  // Position of this behaviour among its object's networked behaviours.
  int behaviourIndex() const { return index_; }

  // Inside a command's handler on the server: refuses the command as one no honest
  // device sends; its sender is charged as for a malformed message
  // (NetworkManager::RefuseCommand). The ordinary no-ops of play stay silent.
  void RefuseCommand(std::string_view reason) const;

  std::uint64_t dirtyMask() const { return dirtyMask_; }
  std::uint64_t hookGuard() const { return hookGuard_; }
  // The first bit set on a clear mask tells the host's replication that the object has
  // a change to send, so that its frame visits only the objects with changes.
  void SetDirtyBit(int bit) {
    const bool wasClear = dirtyMask_ == 0;
    dirtyMask_ |= std::uint64_t{1} << bit;
    if (wasClear) ReportChange();
  }
  void ClearDirtyMask() { dirtyMask_ = 0; }

  // Initial state: every variable in bit order, no mask; true when the class has a
  // variable. Delta: the 8-byte mask (also when zero), then the set bits' values in
  // bit order; true when a value was written. No variables: nothing, false.
  virtual bool Serialize(NetWriter& writer, bool initialState) const;
  // The reverse. The whole block is checked before any value is applied, so a bad
  // block changes nothing; false (with the reader's error) for a bad block.
  virtual bool Deserialize(NetReader& reader, bool initialState);
  // Reads the block as Deserialize would without applying anything.
  virtual bool CheckBlock(NetReader& reader, bool initialState);

  const std::vector<SyncVarBase*>& syncVars() const { return syncVars_; }
  // False when the variable table's bits are not dense and in order.
  bool layoutValid() const { return layoutValid_; }

 public:
  // The class's declared commands and client RPCs, in declaration order.
  const std::vector<RemoteCallMember*>& remoteCalls() const { return remoteCalls_; }
  // Runs a received call on this behaviour; false (with the reader's error) when the
  // call is not one of this behaviour's or its arguments do not decode.
  bool InvokeCall(const RemoteCall& call, NetReader& args);

 private:
  friend class SyncVarBase;
  friend class RemoteCallMember;
  friend class NetworkIdentity;
  friend class NetworkManager;
  friend class Replication;

  void ReportChange();
  void AddSyncVar(SyncVarBase& var);
  bool ReadVars(NetReader& reader, bool initialState, bool apply);
  void AddRemoteCall(RemoteCallMember& call);
  // Sends a declared call (commands from this device's client to the server, RPCs from
  // the server to every ready client). Refusals are logged and have no other effect.
  void SubmitCall(RemoteCallMember& call, const NetWriter& args);

  std::vector<SyncVarBase*> syncVars_;
  std::vector<RemoteCallMember*> remoteCalls_;
  std::uint64_t dirtyMask_ = 0;
  std::uint64_t hookGuard_ = 0;
  bool layoutValid_ = true;
  int index_ = -1;
  double lastSyncTime_ = -1e300;
  mutable Ref<NetworkIdentity> identity_;
};

// Teaches the registry T's calls now rather than when its first instance is used, so
// that they are known (and named in log lines) before any object of it exists.
template <class T>
void SetUpNetworkClass() {
  T sample;
  RemoteCallRegistry::Global().EnsureClassSetUp(sample);
}

}  // namespace vq
