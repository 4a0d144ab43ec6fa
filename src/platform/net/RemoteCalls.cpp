/*
 * Keeps the process-wide table of remote calls, keyed by a hash of class and call name. Each
 * RemoteCallMember attaches itself to its behaviour when constructed; EnsureClassSetUp then walks
 * the members of the first instance it sees of a class and adds a RemoteCall for each. Receivers
 * find calls by id, and outgoing ones leave through Submit, which hands the arguments to the
 * owning behaviour.
 */
#include "platform/net/RemoteCalls.hpp"

#include <cstdio>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/Assert.hpp"

namespace vq {

RemoteCallRegistry& RemoteCallRegistry::Global() {
  static RemoteCallRegistry registry;
  return registry;
}

std::uint32_t RemoteCallRegistry::IdOf(std::string_view className, std::string_view name) {
  // FNV-1a over "Class.Name": the same id in every build and on every device.
  std::uint32_t hash = 2166136261u;
  auto mix = [&](std::string_view s) {
    for (char c : s) {
      // The cast matters because plain char is signed on some platforms; without it, bytes above
      // 127 would hash differently there.
      hash ^= static_cast<std::uint8_t>(c);
      hash *= 16777619u;
    }
  };
  mix(className);
  mix(".");
  mix(name);
  return hash;
}

const RemoteCall* RemoteCallRegistry::Find(std::uint32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second.get();
}

const RemoteCall* RemoteCallRegistry::Find(std::string_view className, std::string_view name) const {
  const RemoteCall* call = Find(IdOf(className, name));
  // Another name can hash to the same id, so the names are compared and a mere hash match gives
  // null.
  return call && call->className == className && call->name == name ? call : nullptr;
}

bool RemoteCallRegistry::IsClassSetUp(std::string_view className) const {
  return setUpClasses_.count(std::string(className)) != 0;
}

void RemoteCallRegistry::EnsureClassSetUp(const NetworkBehaviour& instance) {
  const std::string_view className = instance.networkClassName();
  // insert tells whether the name is new, so later instances of a class add nothing.
  if (!setUpClasses_.insert(std::string(className)).second) return;
  const auto& members = instance.remoteCalls();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const RemoteCallMember& member = *members[i];
    RemoteCall call;
    call.id = IdOf(className, member.name());
    call.className = std::string(className);
    call.name = std::string(member.name());
    call.kind = member.kind();
    call.requiresAuthority = member.kind() == RemoteCallKind::Command;
    call.signature.assign(member.signature().begin(), member.signature().end());
    // A position in this instance's list; it suits other instances as long as they attach their
    // members in the same order.
    call.memberIndex = i;
    Add(std::move(call));
  }
}

void RemoteCallRegistry::Add(RemoteCall call) {
  auto it = byId_.find(call.id);
  if (it != byId_.end()) {
    [[maybe_unused]] const RemoteCall& existing = *it->second;
    VQ_ASSERT(existing.className != call.className || existing.name != call.name, "remote call {} is declared twice",
              call.qualifiedName());
    VQ_ASSERT(false, "remote calls {} and {} share an id; rename one", existing.qualifiedName(), call.qualifiedName());
    std::fprintf(stderr, "velquor: remote call %s not registered: its id is taken\n", call.qualifiedName().c_str());
    return;
  }
  // Held by pointer so that the RemoteCall's address stays the same when the table grows. order_
  // takes its pointer first, since `owned` is empty after the move.
  auto owned = std::make_unique<RemoteCall>(std::move(call));
  order_.push_back(owned.get());
  byId_.emplace(owned->id, std::move(owned));
}

// ---- RemoteCallMember -------------------------------------------------------------

RemoteCallMember::RemoteCallMember(NetworkBehaviour& owner, std::string_view name, RemoteCallKind kind)
    : owner_(owner), name_(name), kind_(kind) {
  owner_.AddRemoteCall(*this);
}

void RemoteCallMember::Submit(const NetWriter& args) { owner_.SubmitCall(*this, args); }

}  // namespace vq
