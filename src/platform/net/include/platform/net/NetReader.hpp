#pragma once
// Reads the game's wire encodings from one block of bytes and never past its end.
// The first failure (truncation, an over-long string length, a non-finite float)
// sticks: every later read fails too, and error() names the reason, so a message
// handler can read everything and check once.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/WireTypes.hpp"

namespace vq {

// Turns a network id into this device's copy of the object (nullptr when unknown).
class NetIdResolver {
 public:
  virtual ~NetIdResolver() = default;
  virtual NetworkIdentity* ResolveNetId(std::uint32_t netId) const = 0;
};

class NetReader {
 public:
  explicit NetReader(std::span<const std::uint8_t> bytes, const NetIdResolver* resolver = nullptr)
      : bytes_(bytes), resolver_(resolver) {}

  bool ReadBool(bool& out);
  bool ReadInt(std::int32_t& out);
  // Non-finite values are refused: nothing the game sends is NaN or infinite, and
  // such a value would poison positions, timers and divisions on the receiver.
  bool ReadFloat(float& out);
  bool ReadMask(std::uint64_t& out);
  bool ReadVec2(glm::vec2& out);
  bool ReadVec3(glm::vec3& out);
  bool ReadQuat(glm::quat& out);
  bool ReadString(NetString& out);
  // Resolves through the resolver; an id this device does not know reads as none.
  bool ReadObject(NetworkIdentity*& out);
  bool ReadObject(GameObject*& out);

  bool ReadUInt8(std::uint8_t& out);
  bool ReadUInt16(std::uint16_t& out);
  bool ReadUInt32(std::uint32_t& out);
  // The next `n` bytes as a sub-block (empty and failed when fewer remain).
  bool ReadBlock(std::size_t n, std::span<const std::uint8_t>& out);

  // By C++ type, as the remote-call receivers do.
  bool Read(bool& v) { return ReadBool(v); }
  bool Read(std::int32_t& v) { return ReadInt(v); }
  bool Read(float& v) { return ReadFloat(v); }
  bool Read(std::uint64_t& v) { return ReadMask(v); }
  bool Read(glm::vec2& v) { return ReadVec2(v); }
  bool Read(glm::vec3& v) { return ReadVec3(v); }
  bool Read(glm::quat& v) { return ReadQuat(v); }
  bool Read(NetString& v) { return ReadString(v); }
  // A null string arrives as "" for a receiver that takes a plain string.
  bool Read(std::string& v);
  bool Read(NetworkIdentity*& v) { return ReadObject(v); }
  bool Read(GameObject*& v) { return ReadObject(v); }
  bool Read(NetObject& v);
  template <class E>
  requires std::is_enum_v<E>
  bool Read(E& v) {
    std::int32_t raw = 0;
    if (!ReadInt(raw)) return false;
    v = static_cast<E>(raw);
    return true;
  }

  // Marks the block bad for a reason found by the caller (a mask bit beyond the
  // class's variables, a count over a limit). The first reason is kept.
  void Fail(const char* reason);

  std::size_t remaining() const { return failed() ? 0 : bytes_.size() - pos_; }
  std::size_t position() const { return pos_; }
  bool failed() const { return error_ != nullptr; }
  bool atEnd() const { return !failed() && pos_ == bytes_.size(); }
  const char* error() const { return error_ ? error_ : "no error"; }
  const NetIdResolver* resolver() const { return resolver_; }

 private:
  bool Take(std::size_t n, const std::uint8_t*& out);
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  const char* error_ = nullptr;
  const NetIdResolver* resolver_;
};

}  // namespace vq
