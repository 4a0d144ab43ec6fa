#include "platform/net/RemoteCalls.hpp"

#include <cstdio>

#include "platform/net/NetworkBehaviour.hpp"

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
  return call && call->className == className && call->name == name ? call : nullptr;
}

std::vector<const RemoteCall*> RemoteCallRegistry::CallsOf(std::string_view className) const {
  std::vector<const RemoteCall*> out;
  for (const RemoteCall* call : order_)
    if (call->className == className) out.push_back(call);
  return out;
}

bool RemoteCallRegistry::IsClassSetUp(std::string_view className) const {
  return setUpClasses_.count(std::string(className)) != 0;
}

void RemoteCallRegistry::EnsureClassSetUp(const NetworkBehaviour& instance) {
  const std::string_view className = instance.networkClassName();
  if (!setUpClasses_.insert(std::string(className)).second) return;
  RemoteCalls calls(className, *this);
  instance.SetUpRemoteCalls(calls);
}

bool RemoteCallRegistry::Add(RemoteCall call) {
  auto it = byId_.find(call.id);
  if (it != byId_.end()) {
    const RemoteCall& existing = *it->second;
    if (existing.className == call.className && existing.name == call.name)
      std::fprintf(stderr, "velquor: remote call %s is registered twice\n", call.qualifiedName().c_str());
    else
      std::fprintf(stderr, "velquor: remote calls %s and %s share an id; rename one\n",
                   existing.qualifiedName().c_str(), call.qualifiedName().c_str());
    return false;
  }
  auto owned = std::make_unique<RemoteCall>(std::move(call));
  order_.push_back(owned.get());
  byId_.emplace(owned->id, std::move(owned));
  return true;
}

}  // namespace vq
