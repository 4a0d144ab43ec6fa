#pragma once
// Commands (client to server) and client RPCs (server to every client) are declared
// members of their networked class, the way replicated variables are. VQ_COMMAND and
// VQ_CLIENT_RPC write the call's name once: the member, its name on the wire and its
// handler (`On` and the name) all come from it. The handler's parameter types are the
// call's arguments, so a sender with the wrong types does not compile, and a command
// whose name does not start with "Cmd" (an RPC's: "Rpc") is refused at compile time:
//
//   class Shoot : public vq::NetworkBehaviour {
//     void OnCmdSyncShoot(bool value) { shoot.Set(value); }  // runs on the host
//    public:
//     VQ_COMMAND(Shoot, CmdSyncShoot);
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
#include <algorithm>
#include <array>
#include <cstddef>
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

// A declared call's name as a template argument, so it can be checked where the call
// is declared.
template <std::size_t N>
struct CallName {
  char text[N]{};
  consteval CallName(const char (&name)[N]) { std::copy_n(name, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// A command's name is "Cmd" and a capitalised word or more ("CmdSyncShoot"); a client
// RPC's starts with "Rpc" the same way. Letters and digits only.
consteval bool IsCallName(std::string_view name, RemoteCallKind kind) {
  const std::string_view prefix = kind == RemoteCallKind::Command ? "Cmd" : "Rpc";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  if (name[prefix.size()] < 'A' || name[prefix.size()] > 'Z') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

namespace detail {

template <auto Handler>
struct HandlerTraits;
template <class C, class... A, void (C::*Handler)(A...)>
struct HandlerTraits<Handler> {
  using Class = C;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
  static constexpr std::array<WireType, sizeof...(A)> kSignature{kWireType<std::remove_cvref_t<A>>...};
};

template <auto Handler, RemoteCallKind Kind, CallName Name, class Args = typename HandlerTraits<Handler>::Args>
class DeclaredCall;

template <auto Handler, RemoteCallKind Kind, CallName Name, class... A>
class DeclaredCall<Handler, Kind, Name, std::tuple<A...>> : public RemoteCallMember {
  using Traits = HandlerTraits<Handler>;
  using Class = typename Traits::Class;
  static_assert(IsCallName(Name.view(), Kind),
                "a command's name is Cmd and a capitalised word (CmdSyncShoot), a client RPC's Rpc and one");

 public:
  explicit DeclaredCall(Class& owner) : RemoteCallMember(owner, Name.view(), Kind), self_(owner) {}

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
template <auto Handler, CallName Name>
using Command = detail::DeclaredCall<Handler, RemoteCallKind::Command, Name>;
// A client RPC: sent by the server, run on every ready client's copy.
template <auto Handler, CallName Name>
using ClientRpc = detail::DeclaredCall<Handler, RemoteCallKind::ClientRpc, Name>;

}  // namespace vq

// Declares the command Name of Class, run by Class::OnName on the server. Inside the
// class, after the handler: `VQ_COMMAND(Shoot, CmdSyncShoot);`.
#define VQ_COMMAND(Class, Name) \
  ::vq::Command<&Class::On##Name, #Name> Name { *this }
// Declares the client RPC Name of Class, run by Class::OnName on every ready client.
#define VQ_CLIENT_RPC(Class, Name) \
  ::vq::ClientRpc<&Class::On##Name, #Name> Name { *this }
