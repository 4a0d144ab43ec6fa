/*
 * Decodes low-byte-first values from a block of bytes. The reads all come down to Take, which
 * checks what is left and moves the position. After a failure each further read returns false and
 * the first reason is kept, so a run of reads can be checked once at its end.
 */
#include "platform/net/NetReader.hpp"

#include <bit>
#include <cmath>

#include "platform/net/NetworkIdentity.hpp"

namespace vq {

void NetReader::Fail(const char* reason) {
  if (!error_) error_ = reason;
}

bool NetReader::Take(std::size_t n, const std::uint8_t*& out) {
  if (error_) return false;
  // `pos_` stays at or below the size, so this subtraction cannot wrap, while `pos_ + n` could for
  // a huge `n`.
  if (bytes_.size() - pos_ < n) {
    Fail("the block is shorter than its contents");
    return false;
  }
  out = bytes_.data() + pos_;
  pos_ += n;
  return true;
}

bool NetReader::ReadUInt8(std::uint8_t& out) {
  const std::uint8_t* p;
  if (!Take(1, p)) return false;
  out = p[0];
  return true;
}

bool NetReader::ReadUInt16(std::uint16_t& out) {
  const std::uint8_t* p;
  if (!Take(2, p)) return false;
  // The bytes 0x34 0x12 give 0x1234.
  out = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool NetReader::ReadUInt32(std::uint32_t& out) {
  const std::uint8_t* p;
  if (!Take(4, p)) return false;
  out = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return true;
}

bool NetReader::ReadMask(std::uint64_t& out) {
  const std::uint8_t* p;
  if (!Take(8, p)) return false;
  out = 0;
  for (int i = 0; i < 8; ++i) out |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return true;
}

bool NetReader::ReadBool(bool& out) {
  std::uint8_t b = 0;
  if (!ReadUInt8(b)) return false;
  out = b != 0;
  return true;
}

bool NetReader::ReadInt(std::int32_t& out) {
  std::uint32_t u = 0;
  if (!ReadUInt32(u)) return false;
  out = static_cast<std::int32_t>(u);
  return true;
}

bool NetReader::ReadFloat(float& out) {
  std::uint32_t u = 0;
  if (!ReadUInt32(u)) return false;
  const float f = std::bit_cast<float>(u);
  // NaN and infinity stop here, so the vectors and quaternions read through this are finite too.
  if (!std::isfinite(f)) {
    Fail("a float is not finite");
    return false;
  }
  out = f;
  return true;
}

bool NetReader::ReadVec2(glm::vec2& out) {
  // Read into a local first, so `out` keeps its old value when a later component fails.
  glm::vec2 v;
  if (!ReadFloat(v.x) || !ReadFloat(v.y)) return false;
  out = v;
  return true;
}

bool NetReader::ReadVec3(glm::vec3& out) {
  glm::vec3 v;
  if (!ReadFloat(v.x) || !ReadFloat(v.y) || !ReadFloat(v.z)) return false;
  out = v;
  return true;
}

bool NetReader::ReadQuat(glm::quat& out) {
  glm::quat q;
  if (!ReadFloat(q.x) || !ReadFloat(q.y) || !ReadFloat(q.z) || !ReadFloat(q.w)) return false;
  out = q;
  return true;
}

// The length on the wire is the size plus one: 0 means no string, 1 an empty one, 4 three bytes.
bool NetReader::ReadString(NetString& out) {
  std::uint16_t length = 0;
  if (!ReadUInt16(length)) return false;
  if (length == 0) {
    out.reset();
    return true;
  }
  // Zero was handled above, so `length - 1u` cannot wrap.
  if (length - 1u > kMaxNetStringBytes) {
    Fail("a string length is over the limit");
    return false;
  }
  const std::uint8_t* p;
  if (!Take(length - 1u, p)) return false;
  out.emplace(reinterpret_cast<const char*>(p), length - 1u);
  return true;
}

// An absent string and an empty one both end up empty here.
bool NetReader::Read(std::string& v) {
  NetString s;
  if (!ReadString(s)) return false;
  if (s)
    v = std::move(*s);
  else
    v.clear();
  return true;
}

bool NetReader::ReadObject(NetworkIdentity*& out) {
  std::uint32_t id = 0;
  if (!ReadUInt32(id)) return false;
  // An unknown id gives null, but the read still succeeds.
  out = (id != 0 && resolver_) ? resolver_->ResolveNetId(id) : nullptr;
  return true;
}

bool NetReader::ReadObject(GameObject*& out) {
  NetworkIdentity* identity = nullptr;
  if (!ReadObject(identity)) return false;
  out = identity ? &identity->gameObject() : nullptr;
  return true;
}

// `netId` stays set when nothing resolves, which tells an unknown object from none.
bool NetReader::Read(NetObject& v) {
  if (!ReadUInt32(v.netId)) return false;
  NetworkIdentity* identity = (v.netId != 0 && resolver_) ? resolver_->ResolveNetId(v.netId) : nullptr;
  v.object = identity ? &identity->gameObject() : nullptr;
  return true;
}

bool NetReader::ReadBlock(std::size_t n, std::span<const std::uint8_t>& out) {
  const std::uint8_t* p;
  if (!Take(n, p)) return false;
  // Points into the reader's bytes without a copy.
  out = std::span<const std::uint8_t>(p, n);
  return true;
}

}  // namespace vq
