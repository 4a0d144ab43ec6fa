/*
 * Turns discovery requests and answers into bytes and back. Both start with a presence flag, and
 * reading refuses a message that is cut short, flagged absent or followed by extra bytes, so a
 * caller gets a whole value or nullopt.
 */
#include "lobby/DiscoveryMessages.hpp"

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkTypes.hpp"

namespace velquor {

std::vector<std::uint8_t> DiscoveryRequest::Write() const { return {1}; }

std::optional<DiscoveryRequest> DiscoveryRequest::Read(std::span<const std::uint8_t> message) {
  vq::NetReader reader(message);
  bool present = false;
  if (!reader.ReadBool(present) || !present || !reader.atEnd()) return std::nullopt;
  return DiscoveryRequest{};
}

std::vector<std::uint8_t> DiscoveryResponse::Write() const {
  vq::NetWriter writer;
  writer.WriteBool(true);
  writer.WriteString(uri);
  writer.WriteString(serverName);
  writer.WriteInt(currentPlayersAmount);
  writer.WriteInt(maxPlayersAmount);
  writer.WriteString(version);
  return {writer.bytes().begin(), writer.bytes().end()};
}

std::optional<DiscoveryResponse> DiscoveryResponse::Read(std::span<const std::uint8_t> message) {
  vq::NetReader reader(message);
  bool present = false;
  if (!reader.ReadBool(present) || !present) return std::nullopt;
  DiscoveryResponse r;
  // Fields are read in the order Write puts them, so a change to one side needs the same change
  // here.
  if (!reader.Read(r.uri) || !reader.Read(r.serverName) || !reader.ReadInt(r.currentPlayersAmount) ||
      !reader.ReadInt(r.maxPlayersAmount) || !reader.Read(r.version) || !reader.atEnd())
    return std::nullopt;
  // Zero players is accepted, a negative count is not.
  if (!vq::ParseNetAddress(r.uri) || r.currentPlayersAmount < 0 || r.maxPlayersAmount < 0) return std::nullopt;
  return r;
}

}  // namespace velquor
