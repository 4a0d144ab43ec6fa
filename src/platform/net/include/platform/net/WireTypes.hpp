#pragma once
// The value encodings every networked class uses on the wire, and the mapping from
// C++ types to them. All values are little-endian and follow one another with
// nothing between them:
//   bool    1 byte (1 true, 0 false; any non-zero reads as true)
//   int     4 bytes, two's complement          float  4 bytes, IEEE 754 single
//   mask    8 bytes, unsigned 64-bit            vec2/vec3/quat  2/3/4 floats (x y z w)
//   string  u16 length = UTF-8 byte count + 1, then the bytes; length 0 is null
//   object  u32 network id of a networked object, 0 for none
//   enum    written as an int
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vq {

class GameObject;
class NetworkIdentity;

// A replicated string: null (nullopt) and empty are different values on the wire.
using NetString = std::optional<std::string>;

// An object argument that keeps the network id it travelled as: a receiver that no
// longer has the object (`object` none) still knows which one was meant. Senders
// pass the object itself (the conversion is implicit on purpose).
struct NetObject {
  NetObject(GameObject* o = nullptr) : object(o) {}
  GameObject* object = nullptr;
  std::uint32_t netId = 0;  // as received; 0 for none
};

enum class WireType : std::uint8_t { Bool, Int, Float, Mask, Vec2, Vec3, Quat, String, Object };

// Longest string the writer accepts (the length field must stay below 32768).
inline constexpr std::size_t kMaxNetStringBytes = 32767;

template <class T>
struct WireTypeOf;
template <>
struct WireTypeOf<bool> {
  static constexpr WireType value = WireType::Bool;
};
template <>
struct WireTypeOf<std::int32_t> {
  static constexpr WireType value = WireType::Int;
};
template <>
struct WireTypeOf<float> {
  static constexpr WireType value = WireType::Float;
};
template <>
struct WireTypeOf<std::uint64_t> {
  static constexpr WireType value = WireType::Mask;
};
template <>
struct WireTypeOf<glm::vec2> {
  static constexpr WireType value = WireType::Vec2;
};
template <>
struct WireTypeOf<glm::vec3> {
  static constexpr WireType value = WireType::Vec3;
};
template <>
struct WireTypeOf<glm::quat> {
  static constexpr WireType value = WireType::Quat;
};
template <>
struct WireTypeOf<NetString> {
  static constexpr WireType value = WireType::String;
};
template <>
struct WireTypeOf<std::string> {
  static constexpr WireType value = WireType::String;
};
template <>
struct WireTypeOf<std::string_view> {
  static constexpr WireType value = WireType::String;
};
template <>
struct WireTypeOf<const char*> {
  static constexpr WireType value = WireType::String;
};
template <>
struct WireTypeOf<char*> {
  static constexpr WireType value = WireType::String;
};
template <>
struct WireTypeOf<GameObject*> {
  static constexpr WireType value = WireType::Object;
};
template <>
struct WireTypeOf<const GameObject*> {
  static constexpr WireType value = WireType::Object;
};
template <>
struct WireTypeOf<NetworkIdentity*> {
  static constexpr WireType value = WireType::Object;
};
template <>
struct WireTypeOf<const NetworkIdentity*> {
  static constexpr WireType value = WireType::Object;
};
template <>
struct WireTypeOf<NetObject> {
  static constexpr WireType value = WireType::Object;
};
template <>
struct WireTypeOf<std::nullptr_t> {
  static constexpr WireType value = WireType::Object;
};

// Game enumerations travel as an int; they must be int-sized so that any received
// value can be held without undefined behaviour (declare them `enum class X : int`).
template <class T>
requires std::is_enum_v<T>
struct WireTypeOf<T> {
  static_assert(std::is_same_v<std::underlying_type_t<T>, std::int32_t>, "networked enums are written as an int");
  static constexpr WireType value = WireType::Int;
};

template <class T>
inline constexpr WireType kWireType = WireTypeOf<std::remove_cvref_t<std::decay_t<T>>>::value;

}  // namespace vq
