/*
 * Replicates a behaviour's variables and carries its remote calls. Each variable registers with
 * its owner on construction, and its place in that list is its bit in the dirty mask, so both
 * devices must declare the same variables in the same order. Serialize writes either every
 * variable or a mask and the marked ones, and ReadVars reads the same two layouts. SubmitCall
 * checks that this device may send a call and passes it to the NetworkManager; InvokeCall runs a
 * call by its member index.
 */
#include "platform/net/NetworkBehaviour.hpp"

#include <cstdio>

#include "Replication.hpp"

#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/GameObject.hpp"

namespace vq {

NetworkIdentity* NetworkBehaviour::identity() const {
  // The identity is looked up on first use and then cached. A search that finds none is repeated
  // on the next call.
  if (!identity_ && !destroyed())
    identity_ = Ref<NetworkIdentity>(gameObject().GetComponentInParent<NetworkIdentity>());
  return identity_.get();
}

std::uint32_t NetworkBehaviour::netId() const {
  const NetworkIdentity* id = identity();
  return id ? id->netId() : 0;
}
bool NetworkBehaviour::isServer() const {
  const NetworkIdentity* id = identity();
  return id && id->isServer();
}
bool NetworkBehaviour::isClient() const {
  const NetworkIdentity* id = identity();
  return id && id->isClient();
}
bool NetworkBehaviour::isLocalPlayer() const {
  const NetworkIdentity* id = identity();
  return id && id->isLocalPlayer();
}
bool NetworkBehaviour::hasAuthority() const {
  const NetworkIdentity* id = identity();
  return id && id->hasAuthority();
}

void NetworkBehaviour::RefuseCommand(std::string_view reason) const {
  if (NetworkManager* net = device().Find<NetworkManager>())
    net->RefuseCommand(reason);
  else
    device().log().Warning("{}: refused: {}", networkClassName(), reason);
}

// Passes on the last sync time plus the interval: 10.0 and 0.1 give 10.1.
void NetworkBehaviour::ReportChange() {
  // Through the identity this behaviour was collected by: before that it is not
  // spawned, and spawning sends its whole state.
  if (NetworkIdentity* id = identity_.get(); id && id->replication_)
    id->replication_->NoteChange(*id, lastSyncTime_ + static_cast<double>(syncInterval));
}

void NetworkBehaviour::AddSyncVar(SyncVarBase& var) {
  // The count before the push is the new variable's index: the third variable must have bit 2.
  const std::size_t expected = syncVars_.size();
  syncVars_.push_back(&var);
  // The mask has 64 bits, so a 65th variable fails even when its bit is in order.
  if (var.bit() == static_cast<int>(expected) && expected < 64) return;
  // A table with gaps or out of order would put values under the wrong bits on
  // another device; such a class never sends or accepts state.
  layoutValid_ = false;
  const std::string line = fmt::format(
      "{}: replicated variable \"{}\" is declared with bit {}, but bits must be dense and in declaration order "
      "(expected {})",
      networkClassName(), var.name(), var.bit(), expected);
  if (Device* d = Device::CurrentOrNull())
    d->log().Error("{}", line);
  else
    std::fprintf(stderr, "velquor: %s\n", line.c_str());
}

// State is usable only when this returns true. With no bit marked, the empty mask has already been
// written when it returns false, so the caller has to discard those bytes. The dirty mask itself
// is not cleared here.
bool NetworkBehaviour::Serialize(NetWriter& writer, bool initialState) const {
  if (syncVars_.empty() || !layoutValid_) return false;
  if (initialState) {
    for (const SyncVarBase* var : syncVars_) var->Write(writer);
    return true;
  }
  writer.WriteMask(dirtyMask_);
  bool wrote = false;
  for (const SyncVarBase* var : syncVars_)
    if (dirtyMask_ & (std::uint64_t{1} << var->bit())) {
      var->Write(writer);
      wrote = true;
    }
  return wrote;
}

// With `apply` false the values are read and checked but not stored; the reader moves forward
// either way. The variables follow in declaration order, with no names or types between them.
bool NetworkBehaviour::ReadVars(NetReader& reader, bool initialState, bool apply) {
  if (syncVars_.empty()) return !reader.failed();
  if (!layoutValid_) {
    reader.Fail("the class's replicated variables are declared out of order");
    return false;
  }
  if (initialState) {
    for (SyncVarBase* var : syncVars_)
      if (!var->Read(reader, apply)) return false;
    return true;
  }
  std::uint64_t mask = 0;
  if (!reader.ReadMask(mask)) return false;
  const std::size_t n = syncVars_.size();
  // With three variables, a mask of 0b1000 shifted by 3 leaves 1 and is refused. The test on `n`
  // comes first because shifting a 64-bit value by 64 is undefined.
  if (n < 64 && (mask >> n) != 0) {
    reader.Fail("the mask has a bit beyond the class's variables");
    return false;
  }
  for (SyncVarBase* var : syncVars_)
    if (mask & (std::uint64_t{1} << var->bit()))
      if (!var->Read(reader, apply)) return false;
  return true;
}

bool NetworkBehaviour::CheckBlock(NetReader& reader, bool initialState) {
  return ReadVars(reader, initialState, false);
}

bool NetworkBehaviour::Deserialize(NetReader& reader, bool initialState) {
  // The copy has its own position, so the whole block is checked before the real reader moves. A
  // bad block therefore changes no variable, rather than leaving the first few updated.
  NetReader probe = reader;
  if (!ReadVars(probe, initialState, false)) {
    reader = probe;  // carries the reason
    return false;
  }
  return ReadVars(reader, initialState, true);
}

void NetworkBehaviour::AddRemoteCall(RemoteCallMember& call) {
  for ([[maybe_unused]] const RemoteCallMember* other : remoteCalls_)
    VQ_ASSERT(other->name() != call.name(), "{} declares the remote call {} twice", networkClassName(), call.name());
  // InvokeCall finds a member by its place in this list, so declaration order has to agree with
  // the registry's indexes.
  remoteCalls_.push_back(&call);
}

bool NetworkBehaviour::InvokeCall(const RemoteCall& call, NetReader& args) {
  // The index is checked before it is used, as it could otherwise point past this class's calls.
  if (call.className != networkClassName() || call.memberIndex >= remoteCalls_.size()) {
    args.Fail("the call does not belong to this behaviour's class");
    return false;
  }
  RemoteCallMember& member = *remoteCalls_[call.memberIndex];
  VQ_ASSERT(member.name() == call.name && member.kind() == call.kind,
            "{}: the registry's call {} is not the declared call {}", networkClassName(), call.name, member.name());
  return member.Invoke(args);
}

void NetworkBehaviour::SubmitCall(RemoteCallMember& member, const NetWriter& args) {
  const char* what = member.kind() == RemoteCallKind::Command ? "Command" : "RPC";
  Log& log = device().log();
  // The registry is searched by name on the first send only; the entry is then kept in the member.
  // The class has to be set up before Find can return it.
  if (!member.registered_) {
    RemoteCallRegistry& registry = RemoteCallRegistry::Global();
    registry.EnsureClassSetUp(*this);
    member.registered_ = registry.Find(networkClassName(), member.name());
  }
  const RemoteCall* call = member.registered_;
  VQ_ASSERT(call && call->kind == member.kind(), "{} {}.{} is not in the registry", what, networkClassName(),
            member.name());
  if (!call) return;
  // Arguments that failed to write, such as a string over the limit, would leave the receiver with
  // an incomplete block.
  if (!args.ok()) {
    log.Error("{} {} not sent: {}", what, call->qualifiedName(), args.error());
    return;
  }
  // What this device may send: commands from its ready client, for objects it has
  // authority over; RPCs from its server; both only for spawned objects.
  NetworkManager& net = NetworkManager::Of(device());
  const bool command = call->kind == RemoteCallKind::Command;
  if (command && !net.clientActive()) {
    log.Warning("Command {} not sent: no client is active on this device", call->name);
    return;
  }
  if (command && !net.clientReady()) {
    log.Warning("Command {} not sent: this device is not connected and ready", call->name);
    return;
  }
  if (!command && !net.serverActive()) {
    log.Warning("RPC {} not sent: no server is active on this device", call->name);
    return;
  }
  const NetworkIdentity* id = identity();
  // Without a network id the receiver has no way to tell which object the call is for.
  if (!id || id->netId() == 0) {
    log.Warning("{} {} not sent: the object is not spawned", what, call->name);
    return;
  }
  if (command && call->requiresAuthority && !id->hasAuthority()) {
    log.Warning("Command {} not sent: this device has no authority over network id {}", call->name, id->netId());
    return;
  }
  net.SendCall(*this, *call, args);
}

// ---- SyncVarBase ----------------------------------------------------------------

SyncVarBase::SyncVarBase(NetworkBehaviour& owner, int bit, std::string_view name, WireType type, bool hasHook)
    : owner_(owner), bit_(bit), name_(name), type_(type), hasHook_(hasHook) {
  // The owner keeps this address, so the variable must stay in place while the owner uses its
  // list.
  owner_.AddSyncVar(*this);
}

void SyncVarBase::MarkDirty() {
  // A bit outside 0 to 63 has no place in the mask.
  if (bit_ >= 0 && bit_ < 64) owner_.SetDirtyBit(bit_);
}

// True means the caller runs the hook and then calls EndSetterHook. While the guard bit is set, a
// hook that sets its own variable again gets false here, so it does not call itself without end.
// Each variable has its own bit, so hooks of other variables can still run.
bool SyncVarBase::BeginSetterHook() {
  if (bit_ < 0 || bit_ >= 64) return false;
  const std::uint64_t b = std::uint64_t{1} << bit_;
  if (owner_.hookGuard_ & b) return false;
  // Only the host runs hooks inside the setter; a dedicated server never does.
  NetworkManager* net = owner_.device().Find<NetworkManager>();
  if (!net || !net->isHost()) return false;
  owner_.hookGuard_ |= b;
  return true;
}

// Call this only after BeginSetterHook returned true; otherwise a nested setter would clear the
// guard of the hook still running.
void SyncVarBase::EndSetterHook() { owner_.hookGuard_ &= ~(std::uint64_t{1} << bit_); }

// Without a NetworkManager the answer is false.
bool SyncVarBase::onPureClient() const {
  NetworkManager* net = owner_.device().Find<NetworkManager>();
  return net && net->isPureClient();
}

void SyncVarBase::ReportRefusedString(std::size_t bytes) const {
  owner_.device().log().Error("{}.{}: a string of {} bytes is too long to replicate (the limit is {}); not set",
                              owner_.networkClassName(), name_, bytes, kMaxNetStringBytes);
}

}  // namespace vq
