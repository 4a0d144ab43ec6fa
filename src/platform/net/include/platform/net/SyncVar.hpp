#pragma once
// A replicated variable of a networked behaviour. A class declares its variables as
// one table, in bit order, each with its bit, name and (optionally) change hook; the
// C++ type gives the encoding:
//
//   vq::SyncVar<int>   waves{*this, 0, "waves", &GameState::SyncWaves};
//   vq::SyncVar<int>   enemies{*this, 1, "enemies"};
//   vq::SyncVar<bool>  instantKill{*this, 2, "instantKill"};
//   vq::SyncVar<float> killTime{*this, 3, "killTime"};
//
// Bits must be dense and in declaration order (0, 1, 2, ...); a table that breaks
// this is reported when the object is built and the behaviour then never sends or
// accepts state. Game code reads `waves.value()` (or `waves` as an int) and changes
// the value only through `waves.Set(v)`:
//   - equal by exact comparison (null string differs from empty): nothing happens;
//   - otherwise the dirty bit is set and the value stored; on the host (a server with
//     its own client) the hook then runs once with (old, new), guarded so that a set
//     from inside the hook does not run it again.
// On a pure client a received value that changes the stored one runs the hook too.
#include <functional>
#include <string_view>
#include <utility>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/WireTypes.hpp"

namespace vq {

class NetworkBehaviour;

class SyncVarBase {
 public:
  SyncVarBase(const SyncVarBase&) = delete;
  SyncVarBase& operator=(const SyncVarBase&) = delete;
  virtual ~SyncVarBase() = default;

  int bit() const { return bit_; }
  std::string_view name() const { return name_; }
  WireType type() const { return type_; }
  bool hasHook() const { return hasHook_; }

  virtual void Write(NetWriter& writer) const = 0;
  // Reads one value; applies it (through the setter, then the client-side hook) only
  // when `apply`, so a whole block can be checked before any of it lands.
  virtual bool Read(NetReader& reader, bool apply) = 0;

 protected:
  SyncVarBase(NetworkBehaviour& owner, int bit, std::string_view name, WireType type, bool hasHook);
  void MarkDirty();
  // The setter runs the hook only on the host and only outside the hook itself.
  bool BeginSetterHook();
  void EndSetterHook();
  bool onPureClient() const;
  void ReportRefusedString(std::size_t bytes) const;

  NetworkBehaviour& owner_;

 private:
  int bit_;
  std::string_view name_;
  WireType type_;
  bool hasHook_;
};

template <class T>
class SyncVar final : public SyncVarBase {
 public:
  using Hook = std::function<void(const T& oldValue, const T& newValue)>;

  SyncVar(NetworkBehaviour& owner, int bit, std::string_view name, T initial = T{})
      : SyncVarBase(owner, bit, name, kWireType<T>, false), value_(std::move(initial)) {}

  template <class C, class P1, class P2>
  SyncVar(C& owner, int bit, std::string_view name, void (C::*hook)(P1, P2), T initial = T{})
      : SyncVarBase(owner, bit, name, kWireType<T>, true),
        value_(std::move(initial)),
        hook_([&owner, hook](const T& o, const T& n) { (owner.*hook)(o, n); }) {}

  const T& value() const { return value_; }
  operator const T&() const { return value_; }

  // The class's own bounds on received values, beyond the wire's: a block carrying a
  // value `accepts` refuses is malformed as a whole (nothing of it is applied).
  void AcceptOnly(std::function<bool(const T&)> accepts) { accepts_ = std::move(accepts); }

  void Set(const T& value) {
    if (Equal(value_, value)) return;
    if constexpr (std::is_same_v<T, NetString>) {
      if (value && value->size() > kMaxNetStringBytes) {
        ReportRefusedString(value->size());
        return;
      }
    }
    T old = std::move(value_);
    MarkDirty();
    value_ = value;
    if (hook_ && BeginSetterHook()) {
      T now = value_;
      hook_(old, now);
      EndSetterHook();
    }
  }

  void Write(NetWriter& writer) const override { writer.Write(value_); }

  bool Read(NetReader& reader, bool apply) override {
    T received{};
    if (!reader.Read(received)) return false;
    if (accepts_ && !accepts_(received)) {
      reader.Fail("a value outside its variable's bounds");
      return false;
    }
    if (!apply) return true;
    T before = value_;
    Set(received);
    if (hook_ && onPureClient() && !Equal(before, value_)) hook_(before, value_);
    return true;
  }

 private:
  static bool Equal(const T& a, const T& b) { return a == b; }  // exact, float by float
  T value_;
  Hook hook_;
  std::function<bool(const T&)> accepts_;
};

}  // namespace vq
