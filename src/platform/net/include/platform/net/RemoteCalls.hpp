#pragma once
// Commands (client to server) and client RPCs (server to every client) are declared
// members of their networked class, the way replicated variables are. The handler is
// the template argument; its parameter types are the call's arguments, so a sender
// with the wrong types does not compile, and the call's name is written once:
//
//   class Shoot : public vq::NetworkBehaviour {
//     void OnCmdSyncShoot(bool value) { shoot.Set(value); }  // runs on the host
//    public:
//     vq::Command<&Shoot::OnCmdSyncShoot> CmdSyncShoot{*this, "CmdSyncShoot"};
//   };
//   ...
//   shoot.CmdSyncShoot(true);  // sends from this device's client to the host
//
// On the wire a call is identified by a 32-bit id derived from "Class.Name", so
// `Player.CmdSyncInput` and `Shoot.CmdSyncInput` are different calls. Argument
// encodings come from the parameter types (bool, int, float, glm::vec2/vec3/quat,
// vq::NetString or std::string, vq::GameObject* or vq::NetworkIdentity* for objects,
// int enums). The registry of the process learns a class's calls from its first
// instance (or from SetUpNetworkClass<T>()).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetWriterPool.hpp"
#include "platform/net/WireTypes.hpp"

namespace vq {

class NetworkBehaviour;
struct RemoteCall;

enum class RemoteCallKind : std::uint8_t { Command, ClientRpc };

// One declared call of one object: its name, direction and argument encodings, and
// the way to run its handler on the object that declares it.
class RemoteCallMember {
 public:
  RemoteCallMember(const RemoteCallMember&) = delete;
  RemoteCallMember& operator=(const RemoteCallMember&) = delete;
  virtual ~RemoteCallMember() = default;

  std::string_view name() const { return name_; }
  RemoteCallKind kind() const { return kind_; }
  virtual std::span<const WireType> signature() const = 0;
  // Reads every argument (and requires nothing after the last), then runs the
  // handler. False, with the reader's error set and nothing run, when the block does
  // not decode.
  virtual bool Invoke(NetReader& args) = 0;

 protected:
  RemoteCallMember(NetworkBehaviour& owner, std::string_view name, RemoteCallKind kind);
  void Submit(const NetWriter& args);

  NetworkBehaviour& owner_;

 private:
  friend class NetworkBehaviour;

  std::string_view name_;
  RemoteCallKind kind_;
  // The registry's entry, found on the first send: calls go out every frame, and the
  // entry never moves.
  const RemoteCall* registered_ = nullptr;
};

// What the registry knows of a call: enough to check a message before it reaches an
// object, and the call's position among its class's declared calls.
struct RemoteCall {
  std::uint32_t id = 0;
  std::string className;
  std::string name;
  RemoteCallKind kind = RemoteCallKind::Command;
  bool requiresAuthority = true;
  std::vector<WireType> signature;
  std::size_t memberIndex = 0;

  std::string qualifiedName() const { return className + "." + name; }
};

class RemoteCallRegistry {
 public:
  // One registry for the process: classes are the same code on every device.
  static RemoteCallRegistry& Global();
  static std::uint32_t IdOf(std::string_view className, std::string_view name);

  const RemoteCall* Find(std::uint32_t id) const;
  const RemoteCall* Find(std::string_view className, std::string_view name) const;
  // Every call of every class set up so far, in the order they were learnt.
  const std::vector<const RemoteCall*>& All() const { return order_; }
  // Learns the class's declared calls from an instance, once per class. Two calls of
  // one class with the same name, or two calls whose ids collide, are programmer
  // errors (VQ_ASSERT).
  void EnsureClassSetUp(const NetworkBehaviour& instance);
  bool IsClassSetUp(std::string_view className) const;

 private:
  void Add(RemoteCall call);

  std::unordered_map<std::uint32_t, std::unique_ptr<RemoteCall>> byId_;
  std::vector<const RemoteCall*> order_;
  std::unordered_set<std::string> setUpClasses_;
};

namespace detail {

template <auto Handler>
struct HandlerTraits;
template <class C, class... A, void (C::*Handler)(A...)>
struct HandlerTraits<Handler> {
  using Class = C;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
  static constexpr std::array<WireType, sizeof...(A)> kSignature{kWireType<std::remove_cvref_t<A>>...};
};

template <auto Handler, RemoteCallKind Kind, class Args = typename HandlerTraits<Handler>::Args>
class DeclaredCall;

template <auto Handler, RemoteCallKind Kind, class... A>
class DeclaredCall<Handler, Kind, std::tuple<A...>> : public RemoteCallMember {
  using Traits = HandlerTraits<Handler>;
  using Class = typename Traits::Class;

 public:
  DeclaredCall(Class& owner, std::string_view name) : RemoteCallMember(owner, name, Kind), self_(owner) {}

  std::span<const WireType> signature() const override { return Traits::kSignature; }

  // Sends the call: from this device's client to the server (a command) or from the
  // server to every ready client (an RPC).
  void operator()(const A&... args) {
    PooledWriter writer = NetWriterPool::Local().Take();
    (writer->Write(args), ...);
    Submit(*writer);
  }

  bool Invoke(NetReader& reader) override {
    std::tuple<A...> args{};
    const bool ok = std::apply([&](auto&... a) { return (reader.Read(a) && ... && true); }, args);
    if (!ok) return false;
    if (!reader.atEnd()) {
      reader.Fail("the argument block is longer than its arguments");
      return false;
    }
    std::apply([&](auto&... a) { (self_.*Handler)(a...); }, args);
    return true;
  }

 private:
  Class& self_;
};

}  // namespace detail

// A command: sent by the owning device's client, run on the server's copy. The server
// refuses it from a connection that does not own the object.
template <auto Handler>
using Command = detail::DeclaredCall<Handler, RemoteCallKind::Command>;
// A client RPC: sent by the server, run on every ready client's copy.
template <auto Handler>
using ClientRpc = detail::DeclaredCall<Handler, RemoteCallKind::ClientRpc>;

}  // namespace vq
