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
//     void CmdSyncShoot(bool value) { SendCommand("CmdSyncShoot", value); }
//     void SetUpRemoteCalls(vq::RemoteCalls& calls) const override {
//       calls.Command("CmdSyncShoot", &Shoot::OnCmdSyncShoot);
//     }
//    private:
//     void OnCmdSyncShoot(bool value) { shoot.Set(value); }  // runs on the host
//   };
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
  // Registers the class's commands, then its client RPCs, in the table's order.
  // Runs once per class, before the first instance is used.
  virtual void SetUpRemoteCalls(RemoteCalls& /*calls*/) const {}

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

  std::uint64_t dirtyMask() const { return dirtyMask_; }
  std::uint64_t hookGuard() const { return hookGuard_; }
  void SetDirtyBit(int bit) { dirtyMask_ |= std::uint64_t{1} << bit; }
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

 protected:
  // Senders, called under the call's own name by the class's Cmd.../Rpc... methods.
  // Commands go from this device's client to the server; RPCs from the server to
  // every ready client. Refusals are logged and have no other effect.
  template <class... A>
  void SendCommand(std::string_view name, const A&... args) {
    static constexpr std::array<WireType, sizeof...(A)> kSignature{kWireType<A>...};
    PooledWriter writer = NetWriterPool::Local().Take();
    (writer->Write(args), ...);
    SubmitCall(RemoteCallKind::Command, name, kSignature, *writer);
  }
  template <class... A>
  void SendRpc(std::string_view name, const A&... args) {
    static constexpr std::array<WireType, sizeof...(A)> kSignature{kWireType<A>...};
    PooledWriter writer = NetWriterPool::Local().Take();
    (writer->Write(args), ...);
    SubmitCall(RemoteCallKind::ClientRpc, name, kSignature, *writer);
  }

 private:
  friend class SyncVarBase;
  friend class NetworkIdentity;
  friend class NetworkManager;

  void AddSyncVar(SyncVarBase& var);
  bool ReadVars(NetReader& reader, bool initialState, bool apply);
  void SubmitCall(RemoteCallKind kind, std::string_view name, std::span<const WireType> signature,
                  const NetWriter& args);

  std::vector<SyncVarBase*> syncVars_;
  std::uint64_t dirtyMask_ = 0;
  std::uint64_t hookGuard_ = 0;
  bool layoutValid_ = true;
  int index_ = -1;
  double lastSyncTime_ = -1e300;
  mutable Ref<NetworkIdentity> identity_;
};

// Runs the class set-up of T now rather than when its first instance is used, so that
// its calls are known (and named in log lines) before any object of it exists.
template <class T>
void SetUpNetworkClass() {
  T sample;
  RemoteCallRegistry::Global().EnsureClassSetUp(sample);
}

namespace detail {
template <class C, class... A>
bool InvokeRemoteCall(void (C::*body)(A...), NetworkBehaviour& target, NetReader& reader) {
  C* self = dynamic_cast<C*>(&target);
  if (!self) {
    reader.Fail("the call does not belong to this behaviour's class");
    return false;
  }
  std::tuple<std::remove_cvref_t<A>...> args{};
  const bool ok = std::apply([&](auto&... a) { return (reader.Read(a) && ... && true); }, args);
  if (!ok) return false;
  if (!reader.atEnd()) {
    reader.Fail("the argument block is longer than its arguments");
    return false;
  }
  std::apply([&](auto&... a) { (self->*body)(a...); }, args);
  return true;
}
}  // namespace detail

}  // namespace vq
