#pragma once
// Commands (client to server) and client RPCs (server to every client), registered
// per networked class by (class, name). On the wire a call is identified by a 32-bit
// id derived from "Class.Name", so `Player.CmdSyncInput` and `Shoot.CmdSyncInput`
// are different calls. A class registers its calls once, in its SetUpRemoteCalls:
//
//   void SetUpRemoteCalls(vq::RemoteCalls& calls) const override {
//     calls.Command("CmdSyncShoot", &Shoot::OnCmdSyncShoot);
//     calls.Command("CmdMakeDamage", &Shoot::OnCmdMakeDamage);
//   }
//
// The receiver is the body's member function; its parameter types give the argument
// encodings in order (bool, int, float, glm::vec2/vec3/quat, vq::NetString or
// std::string, vq::GameObject* or vq::NetworkIdentity* for objects, int enums).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/net/NetReader.hpp"
#include "platform/net/WireTypes.hpp"

namespace vq {

class NetworkBehaviour;

enum class RemoteCallKind : std::uint8_t { Command, ClientRpc };

struct RemoteCall {
  std::uint32_t id = 0;
  std::string className;
  std::string name;
  RemoteCallKind kind = RemoteCallKind::Command;
  bool requiresAuthority = true;
  std::vector<WireType> signature;
  // Reads every argument (and requires nothing after the last), then runs the body
  // on `target`. Returns false, with the reader's error set and nothing run, when the
  // block does not decode.
  std::function<bool(NetworkBehaviour& target, NetReader& args)> invoke;

  std::string qualifiedName() const { return className + "." + name; }
};

class RemoteCallRegistry {
 public:
  // One registry for the process: classes are the same code on every device.
  static RemoteCallRegistry& Global();
  static std::uint32_t IdOf(std::string_view className, std::string_view name);

  const RemoteCall* Find(std::uint32_t id) const;
  const RemoteCall* Find(std::string_view className, std::string_view name) const;
  // The class's calls in registration order.
  std::vector<const RemoteCall*> CallsOf(std::string_view className) const;
  // Runs the class's set-up once, the first time any instance of it is used.
  void EnsureClassSetUp(const NetworkBehaviour& instance);
  bool IsClassSetUp(std::string_view className) const;
  // False (with a line on stderr) for a duplicate (class, name) or an id collision.
  bool Add(RemoteCall call);

 private:
  std::unordered_map<std::uint32_t, std::unique_ptr<RemoteCall>> byId_;
  std::vector<const RemoteCall*> order_;
  std::unordered_set<std::string> setUpClasses_;
};

namespace detail {
template <class C, class... A>
bool InvokeRemoteCall(void (C::*body)(A...), NetworkBehaviour& target, NetReader& reader);
}

// The class set-up's registration handle for one class.
class RemoteCalls {
 public:
  RemoteCalls(std::string_view className, RemoteCallRegistry& registry) : className_(className), registry_(registry) {}

  template <class C, class... A>
  void Command(std::string_view name, void (C::*body)(A...)) {
    Register(RemoteCallKind::Command, name, body);
  }
  template <class C, class... A>
  void ClientRpc(std::string_view name, void (C::*body)(A...)) {
    Register(RemoteCallKind::ClientRpc, name, body);
  }

 private:
  template <class C, class... A>
  void Register(RemoteCallKind kind, std::string_view name, void (C::*body)(A...)) {
    RemoteCall call;
    call.id = RemoteCallRegistry::IdOf(className_, name);
    call.className = std::string(className_);
    call.name = std::string(name);
    call.kind = kind;
    call.requiresAuthority = kind == RemoteCallKind::Command;
    call.signature = {kWireType<A>...};
    call.invoke = [body](NetworkBehaviour& target, NetReader& reader) {
      return detail::InvokeRemoteCall(body, target, reader);
    };
    registry_.Add(std::move(call));
  }

  std::string_view className_;
  RemoteCallRegistry& registry_;
};

}  // namespace vq
