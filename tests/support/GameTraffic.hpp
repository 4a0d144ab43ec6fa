#pragma once
// Messages of the game's wire format built by hand (commands with plain or hostile
// arguments for any registered call), and the traffic of a short real match captured
// on the in-memory network, for the hostile-input tests, seed corpora and fuzzing.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "support/CapturingTransport.hpp"
#include "support/NetTestbed.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/RemoteCalls.hpp"

namespace vqtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Frame(vq::MessageId id, std::span<const std::uint8_t> payload) {
  vq::NetWriter packet;
  packet.WriteUInt8(static_cast<std::uint8_t>(id));
  packet.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  packet.WriteBytes(payload);
  return Bytes(packet.bytes().begin(), packet.bytes().end());
}

inline Bytes CallMessage(vq::MessageId id, std::uint32_t netId, std::uint8_t index, std::uint32_t callId,
                         std::span<const std::uint8_t> args) {
  vq::NetWriter payload;
  payload.WriteUInt32(netId);
  payload.WriteUInt8(index);
  payload.WriteUInt32(callId);
  payload.WriteBytes(args);
  return Frame(id, payload.bytes());
}

// Plain: small ordinary values. Extreme: INT_MIN, the largest floats, a huge object
// id, a long string. NotANumber: NaN in every float (the wire must refuse it).
enum class ArgFlavour { Plain, Extreme, NotANumber };

inline Bytes Arguments(std::span<const vq::WireType> signature, ArgFlavour flavour, std::uint32_t objectId = 0) {
  vq::NetWriter w;
  auto writeFloat = [&](float plain) {
    if (flavour == ArgFlavour::NotANumber) {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      std::uint32_t bits = 0;
      std::memcpy(&bits, &nan, sizeof bits);
      w.WriteUInt32(bits);
    } else {
      w.WriteFloat(flavour == ArgFlavour::Extreme ? -std::numeric_limits<float>::max() : plain);
    }
  };
  for (vq::WireType type : signature) {
    switch (type) {
      case vq::WireType::Bool:
        w.WriteUInt8(flavour == ArgFlavour::Plain ? 1 : 0xFF);
        break;
      case vq::WireType::Int:
        w.WriteInt(flavour == ArgFlavour::Plain ? 1 : INT_MIN);
        break;
      case vq::WireType::Float:
        writeFloat(0.5f);
        break;
      case vq::WireType::Mask:
        w.WriteMask(flavour == ArgFlavour::Plain ? 1 : ~std::uint64_t{0});
        break;
      case vq::WireType::Vec2:
        for (int i = 0; i < 2; ++i) writeFloat(0.5f);
        break;
      case vq::WireType::Vec3:
        for (int i = 0; i < 3; ++i) writeFloat(1.0f);
        break;
      case vq::WireType::Quat:
        for (float c : {0.0f, 0.0f, 0.0f, 1.0f}) writeFloat(c);
        break;
      case vq::WireType::String:
        w.WriteString(flavour == ArgFlavour::Plain ? std::string("Ana") : std::string(4000, 'x'));
        break;
      case vq::WireType::Object:
        w.WriteUInt32(flavour == ArgFlavour::Plain ? objectId : 0xFFFFFFF0u);
        break;
    }
  }
  return Bytes(w.bytes().begin(), w.bytes().end());
}

// Every command the process knows of (classes are learnt from their first instance,
// so a started game match has taught it all of the game's).
inline std::vector<const vq::RemoteCall*> AllCommands() {
  std::vector<const vq::RemoteCall*> out;
  for (const vq::RemoteCall* call : vq::RemoteCallRegistry::Global().All())
    if (call->kind == vq::RemoteCallKind::Command) out.push_back(call);
  return out;
}

// The behaviour of `object` (by networked class name), or nullptr.
inline vq::NetworkBehaviour* BehaviourOfClass(vq::GameObject& object, std::string_view className) {
  std::vector<vq::NetworkBehaviour*> behaviours;
  object.GetComponents(behaviours);
  for (vq::NetworkBehaviour* b : behaviours)
    if (b->networkClassName() == className) return b;
  return nullptr;
}

// Puts a capturing transport under every device of `bed` (before it starts).
inline std::shared_ptr<CaptureLog> CaptureTraffic(NetTestbed& bed) {
  auto log = std::make_shared<CaptureLog>();
  for (const auto& d : bed.devices())
    NetTestbed::Net(*d).SetTransport(
        std::make_shared<CapturingTransport>(bed.network().TransportFor(d->name()), log, d->name()));
  return log;
}

// The network ids a message names: the object it is for (Spawn, Destroy, Update,
// Command, Rpc) and, for a known call, every object among its arguments.
inline std::vector<std::uint32_t> AddressedIds(std::span<const std::uint8_t> message) {
  std::vector<std::uint32_t> ids;
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{message[at]} | std::uint32_t{message[at + 1]} << 8 | std::uint32_t{message[at + 2]} << 16 |
           std::uint32_t{message[at + 3]} << 24;
  };
  const std::size_t header = vq::kMessageHeaderBytes;
  if (message.size() < header + 4) return ids;
  const auto id = static_cast<vq::MessageId>(message[0]);
  if (id < vq::MessageId::Spawn || id > vq::MessageId::Rpc) return ids;
  ids.push_back(u32(header));
  if ((id != vq::MessageId::Command && id != vq::MessageId::Rpc) || message.size() < header + 9) return ids;
  const vq::RemoteCall* call = vq::RemoteCallRegistry::Global().Find(u32(header + 5));
  if (!call) return ids;
  std::size_t at = header + 9;
  for (vq::WireType type : call->signature) {
    std::size_t size = 0;
    switch (type) {
      case vq::WireType::Bool:
        size = 1;
        break;
      case vq::WireType::Int:
      case vq::WireType::Float:
      case vq::WireType::Object:
        size = 4;
        break;
      case vq::WireType::Mask:
      case vq::WireType::Vec2:
        size = 8;
        break;
      case vq::WireType::Vec3:
        size = 12;
        break;
      case vq::WireType::Quat:
        size = 16;
        break;
      case vq::WireType::String:
        if (at + 2 > message.size()) return ids;
        size = 2 + std::max<std::size_t>(1, message[at] | std::size_t{message[at + 1]} << 8) - 1;
        break;
    }
    if (at + size > message.size()) return ids;
    if (type == vq::WireType::Object) ids.push_back(u32(at));
    at += size;
  }
  return ids;
}

// The host's connection whose player is `vehicle`.
inline vq::ConnectionId ConnectionOf(NetTestbed& bed, std::uint32_t vehicle) {
  auto& net = NetTestbed::Net(bed.host());
  for (vq::ConnectionId c : net.connections())
    if (net.playerOf(c) && net.playerOf(c)->netId() == vehicle) return c;
  return vq::kNoConnection;
}

}  // namespace vqtest
