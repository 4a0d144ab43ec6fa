#pragma once
// Writes values in the game's wire encodings (see WireTypes.hpp) into a growing byte
// buffer. A value that cannot be encoded (a string of 32768 bytes or more) puts the
// writer in an error state with a log line; whoever hands the bytes on checks ok()
// and does not send them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/WireTypes.hpp"

namespace vq {

class NetWriter {
 public:
  void Clear() {
    bytes_.clear();
    error_.clear();
  }

  void WriteBool(bool value) { WriteUInt8(value ? 1 : 0); }
  void WriteInt(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
  void WriteFloat(float value);
  void WriteMask(std::uint64_t mask);
  void WriteVec2(const glm::vec2& v);
  void WriteVec3(const glm::vec3& v);
  void WriteQuat(const glm::quat& q);
  // Null is length 0; "" is length 1 with no bytes. Refuses 32768 bytes or more.
  bool WriteString(const NetString& value);
  bool WriteString(std::string_view value);
  bool WriteString(const std::string& value) { return WriteString(std::string_view(value)); }
  bool WriteString(const char* value) { return WriteString(std::string_view(value)); }
  // The object's network id, or 0 for none; an object that is not networked is
  // written as 0 with a warning.
  void WriteObject(const GameObject* object);
  void WriteObject(const NetworkIdentity* identity);

  void WriteUInt8(std::uint8_t value) { bytes_.push_back(value); }
  void WriteUInt16(std::uint16_t value);
  void WriteUInt32(std::uint32_t value);
  void WriteBytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  // Overwrites two bytes already written (message lengths are patched in after the body).
  void PatchUInt16(std::size_t offset, std::uint16_t value);
  void PatchUInt8(std::size_t offset, std::uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }

  // Encodes by C++ type, as the remote-call senders do.
  void Write(bool v) { WriteBool(v); }
  void Write(std::int32_t v) { WriteInt(v); }
  void Write(float v) { WriteFloat(v); }
  void Write(std::uint64_t v) { WriteMask(v); }
  void Write(const glm::vec2& v) { WriteVec2(v); }
  void Write(const glm::vec3& v) { WriteVec3(v); }
  void Write(const glm::quat& v) { WriteQuat(v); }
  void Write(const NetString& v) { WriteString(v); }
  void Write(const std::string& v) { WriteString(std::string_view(v)); }
  void Write(std::string_view v) { WriteString(v); }
  void Write(const char* v) { v ? WriteString(std::string_view(v)) : WriteString(NetString{}); }
  void Write(const GameObject* v) { WriteObject(v); }
  void Write(const NetworkIdentity* v) { WriteObject(v); }
  void Write(const NetObject& v) { v.object ? WriteObject(v.object) : WriteUInt32(v.netId); }
  void Write(std::nullptr_t) { WriteUInt32(0); }
  template <class E>
  requires std::is_enum_v<E>
  void Write(E v) { WriteInt(static_cast<std::int32_t>(v)); }

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::size_t capacity() const { return bytes_.capacity(); }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void Fail(std::string reason);
  std::vector<std::uint8_t> bytes_;
  std::string error_;
};

}  // namespace vq
