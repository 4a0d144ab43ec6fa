/*
 * Writes and reads the payloads of network messages, and frames them with an id and a length for a
 * packet. Fields carry no tags, so each Write and its Read must keep the same order and widths. A
 * Read returns false for a malformed payload, which includes one with bytes left over; a call is
 * different, as its arguments are left in the reader.
 */
#include "Protocol.hpp"

#include <algorithm>

namespace vq {

const char* MessageName(std::uint8_t id) {
  switch (static_cast<MessageId>(id)) {
    case MessageId::Scene:
      return "Scene";
    case MessageId::Ready:
      return "Ready";
    case MessageId::Spawn:
      return "Spawn";
    case MessageId::Destroy:
      return "Destroy";
    case MessageId::Update:
      return "Update";
    case MessageId::Command:
      return "Command";
    case MessageId::Rpc:
      return "Rpc";
    case MessageId::Token:
      return "Token";
    case MessageId::Rejoin:
      return "Rejoin";
  }
  // The id is a byte from the wire and may match no enumerator.
  return "unknown";
}

void AppendMessage(NetWriter& out, MessageId id, std::span<const std::uint8_t> payload) {
  out.WriteUInt8(static_cast<std::uint8_t>(id));
  // The cast keeps the low 16 bits, so 65,536 bytes would be announced as 0. Callers have to keep
  // payloads to 65,535, as SendCall does.
  out.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  out.WriteBytes(payload);
}

namespace {

// A block with its u16 length in front.
void WriteBlock(NetWriter& out, std::span<const std::uint8_t> block) {
  out.WriteUInt16(static_cast<std::uint16_t>(block.size()));
  out.WriteBytes(block);
}

bool ReadBlock(NetReader& in, std::span<const std::uint8_t>& block) {
  std::uint16_t length = 0;
  // The block is a span and owns nothing, so the bytes behind it must outlive its use.
  return in.ReadUInt16(length) && in.ReadBlock(length, block);
}

bool ReadToken(NetReader& in, RejoinTokens::Token& token) {
  std::span<const std::uint8_t> bytes;
  if (!in.ReadBlock(RejoinTokens::kTokenBytes, bytes)) return false;
  std::copy(bytes.begin(), bytes.end(), token.begin());
  return true;
}

// The whole payload was read, or the reader says why not (`trailing` for bytes after
// the last field).
bool Ends(NetReader& in, const char* trailing) {
  // An earlier failure returns first and keeps its own reason.
  if (in.failed()) return false;
  if (!in.atEnd()) in.Fail(trailing);
  return in.atEnd();
}

}  // namespace

void SceneMessage::Write(NetWriter& out) const { out.WriteString(scene); }

bool SceneMessage::Read(NetReader& in) {
  // A trailing byte or a null name alike: there is no scene to load.
  if (!in.ReadString(scene) || !in.atEnd() || !scene) {
    in.Fail("no scene name");
    return false;
  }
  return true;
}

void SpawnMessage::Write(NetWriter& out) const {
  out.WriteUInt32(netId);
  out.WriteUInt32(sceneId);
  out.WriteString(templateName);
  out.WriteVec3(position);
  out.WriteQuat(rotation);
  out.WriteUInt8(flags);
  out.WriteUInt8(count);
  for (std::uint8_t i = 0; i < count; ++i) WriteBlock(out, blocks[i]);
}

bool SpawnMessage::Read(NetReader& in) {
  if (!in.ReadUInt32(netId) || !in.ReadUInt32(sceneId) || !in.ReadString(templateName) || !in.ReadVec3(position) ||
      !in.ReadQuat(rotation) || !in.ReadUInt8(flags) || !in.ReadUInt8(count))
    return false;
  // Stays true when a later check fails, so a caller can tell that the network id and the other
  // head fields were read even though Read returns false.
  headRead = true;
  // The count comes from the sender and can be as high as 255, so it is checked before it indexes
  // blocks.
  if (count > blocks.size()) {
    in.Fail("more behaviours than an object may have");
    return false;
  }
  for (std::uint8_t i = 0; i < count; ++i)
    if (!ReadBlock(in, blocks[i])) return false;
  return Ends(in, "bytes after its last block");
}

void DestroyMessage::Write(NetWriter& out) const { out.WriteUInt32(netId); }

bool DestroyMessage::Read(NetReader& in) { return in.ReadUInt32(netId) && Ends(in, "bytes after the network id"); }

void UpdateMessage::Write(NetWriter& out) const {
  out.WriteUInt32(netId);
  out.WriteUInt8(count);
  for (std::uint8_t i = 0; i < count; ++i) {
    // Each block names its behaviour, so an update can leave some out. A spawn's blocks go by
    // position alone.
    out.WriteUInt8(blocks[i].index);
    WriteBlock(out, blocks[i].bytes);
  }
}

bool UpdateMessage::Read(NetReader& in) {
  if (!in.ReadUInt32(netId) || !in.ReadUInt8(count)) return false;
  headRead = true;
  if (count > blocks.size()) {
    in.Fail("more blocks than an object has behaviours");
    return false;
  }
  for (std::uint8_t i = 0; i < count; ++i)
    if (!in.ReadUInt8(blocks[i].index) || !ReadBlock(in, blocks[i].bytes)) return false;
  return Ends(in, "bytes after its last block");
}

void CallMessage::Write(NetWriter& out) const {
  out.WriteUInt32(netId);
  out.WriteUInt8(behaviour);
  out.WriteUInt32(callId);
  // The arguments have no length of their own: they run to the end of the payload.
  out.WriteBytes(args);
}

bool CallMessage::ReadHeader(NetReader& in) {
  // Stops at the first argument and leaves the reader there for the call's own decoding, so
  // leftover bytes are no error here.
  return in.ReadUInt32(netId) && in.ReadUInt8(behaviour) && in.ReadUInt32(callId);
}

void TokenMessage::Write(NetWriter& out) const {
  out.WriteBytes(token);
  out.WriteUInt8(flags);
}

bool TokenMessage::Read(NetReader& in) {
  return ReadToken(in, token) && in.ReadUInt8(flags) && Ends(in, "bytes after the flags");
}

void RejoinMessage::Write(NetWriter& out) const { out.WriteBytes(token); }

bool RejoinMessage::Read(NetReader& in) { return ReadToken(in, token) && Ends(in, "bytes after the token"); }

}  // namespace vq
