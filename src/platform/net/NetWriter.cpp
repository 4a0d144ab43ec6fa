/*
 * Appends values to a growing byte buffer, low byte first, in the layout NetReader expects. A
 * failure is remembered but does not undo what was written before it, so the error state has to be
 * checked before the bytes are sent.
 */
#include "platform/net/NetWriter.hpp"

#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

void NetWriter::WriteUInt16(std::uint16_t value) {
  // The cast keeps the low 8 bits: 0x1234 goes out as 0x34, then 0x12.
  bytes_.push_back(static_cast<std::uint8_t>(value));
  bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void NetWriter::WriteUInt32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void NetWriter::WriteMask(std::uint64_t mask) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
}

void NetWriter::WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

void NetWriter::WriteVec2(const glm::vec2& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
}

void NetWriter::WriteVec3(const glm::vec3& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

// The order x, y, z, w has to match NetReader::ReadQuat.
void NetWriter::WriteQuat(const glm::quat& q) {
  WriteFloat(q.x);
  WriteFloat(q.y);
  WriteFloat(q.z);
  WriteFloat(q.w);
}

bool NetWriter::WriteString(const NetString& value) {
  if (!value) {
    // Length 0 is kept for no string; an empty string is written as length 1.
    WriteUInt16(0);
    return true;
  }
  return WriteString(std::string_view(*value));
}

bool NetWriter::WriteString(std::string_view value) {
  if (value.size() > kMaxNetStringBytes) {
    Fail("a string of " + std::to_string(value.size()) + " bytes is too long to send (the limit is " +
         std::to_string(kMaxNetStringBytes) + ")");
    return false;
  }
  // "abc" is written as 4 and three bytes. The limit must stay below 65535 for size plus one to
  // fit.
  WriteUInt16(static_cast<std::uint16_t>(value.size() + 1));
  bytes_.insert(bytes_.end(), value.begin(), value.end());
  return true;
}

void NetWriter::WriteObject(const GameObject* object) {
  // Id 0 stands for none, which the reader turns into null.
  if (!object || object->destroyed()) {
    WriteUInt32(0);
    return;
  }
  const auto* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    if (Device* d = Device::CurrentOrNull())
      d->log().Warning("Object \"{}\" is not networked; it is sent as none", object->name());
    WriteUInt32(0);
    return;
  }
  WriteObject(identity);
}

void NetWriter::WriteObject(const NetworkIdentity* identity) {
  WriteUInt32(identity && !identity->destroyed() ? identity->netId() : 0);
}

// Overwrites two bytes already in the buffer, for a value known only after what follows it was
// written. An offset without room for both bytes changes nothing.
void NetWriter::PatchUInt16(std::size_t offset, std::uint16_t value) {
  if (offset + 2 > bytes_.size()) return;
  bytes_[offset] = static_cast<std::uint8_t>(value);
  bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void NetWriter::Fail(std::string reason) {
  if (!error_.empty()) return;  // the first failure is the one worth reporting
  if (Device* d = Device::CurrentOrNull())
    d->log().Error("Network writer: {}", reason);
  else
    std::fprintf(stderr, "velquor: network writer: %s\n", reason.c_str());
  error_ = std::move(reason);
}

}  // namespace vq
