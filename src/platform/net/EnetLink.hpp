#pragma once
// What both ends of the game's ENet transport share (private to the networking
// layer): ENet's start and end for the process, the limits and timeouts set on hosts
// and peers, byte counts, compressed sends, the outbox that joins a frame's packets,
// the paced send, and the bounded goodbye. The two ends themselves are made here.
#include <enet/enet.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/EnetTransport.hpp"
#include "platform/net/PacketCompression.hpp"
#include "platform/net/Transport.hpp"

namespace vq::enet_link {

// ENet is started by the first user in the process and ended by the last.
bool AcquireEnet();
void ReleaseEnet();

void ApplyLimits(ENetHost* host, const EnetLimits& limits);
// ENet counts in 32 bits and leaves resetting to us: fold into 64-bit totals.
void CollectStats(ENetHost* host, TransportStats& stats);
// A peer's resends as they grow. ENet counts them in packetsLost and starts again from
// zero with each packet-loss epoch (every ten seconds); read after every service, it
// misses at most the resends of the one service that starts an epoch.
struct ResendCounter {
  enet_uint32 epoch = 0;
  enet_uint32 lost = 0;
  std::uint64_t Take(const ENetPeer& peer);
};
// Only silence for `timeoutMs` ends a link, never a count of resends.
void SetPeerTimeouts(ENetPeer* peer, const EnetLimits& limits);
// Resend waits capped at `maxResendMs` (or ENet's first wait when longer), not doubled.
void CapResendWaits(ENetPeer* peer, const EnetLimits& limits);
void SetReceiveBuffer(ENetSocket socket, int bytes);
std::string HostText(const ENetAddress& address);     // "127.0.0.2"
std::string AddressText(const ENetAddress& address);  // "127.0.0.2:51234"
// Sends `packet` compressed with its connection's history; `scratch` holds the
// compressed bytes, reused from packet to packet.
bool SendReliable(ENetPeer* peer, PacketCompressor& compressor, std::span<const std::uint8_t> packet,
                  std::vector<std::uint8_t>& scratch);
// Whether a paced send is due: `intervalMs` since the last one.
bool SendDue(enet_uint32& lastSend, std::uint32_t intervalMs);
// Sends goodbyes and waits (bounded) for them to be acknowledged.
void SayGoodbye(ENetHost* host, std::uint32_t waitMs, std::size_t peersLeft);

// The data of a disconnect sent on purpose; a peer that times out reports 0, so the
// other end tells a goodbye from a drop.
constexpr enet_uint32 kGoodbyeData = 0x56514742;  // "VQGB"

// The packets handed over since a connection last sent, joined into one (a packet is a
// run of whole messages, so two packets end to end are one packet). Sending them
// together, at most every `sendIntervalMs`, cuts the datagrams of a 60 Hz game (and
// ENet's acknowledgements of them) to a third, and compresses better.
struct Outbox {
  std::vector<std::uint8_t> bytes;

  // Appends `packet`, first sending what is queued when the two would not fit in one
  // packet. False when a send fails.
  bool Add(ENetPeer* peer, PacketCompressor& compressor, std::span<const std::uint8_t> packet, std::size_t maxBytes,
           std::vector<std::uint8_t>& scratch) {
    if (!bytes.empty() && bytes.size() + packet.size() > maxBytes && !Send(peer, compressor, scratch)) return false;
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    return true;
  }
  bool Send(ENetPeer* peer, PacketCompressor& compressor, std::vector<std::uint8_t>& scratch) {
    if (bytes.empty()) return true;
    const bool sent = SendReliable(peer, compressor, bytes, scratch);
    bytes.clear();
    return sent;
  }
};

// The buffers of received packets, handed back by Recycle once their events are
// handled and taken again for the next packets, so a steady match decompresses into
// buffers it already has instead of a new one per packet.
struct ReceiveBuffers {
  // A match's frame brings a few packets per connection; more spares than this are
  // from a burst and are let go.
  static constexpr std::size_t kMaxSpares = 256;
  std::vector<std::vector<std::uint8_t>> spares;

  std::vector<std::uint8_t> Take() {
    if (spares.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(spares.back());
    spares.pop_back();
    return buffer;
  }
  void Recycle(std::vector<TransportEvent>& events) {
    for (TransportEvent& e : events)
      if (e.data.capacity() > 0 && spares.size() < kMaxSpares) spares.push_back(std::move(e.data));
    events.clear();
  }
};

// The two ends, on hosts made by EnetTransport.
std::unique_ptr<ServerTransport> MakeServer(ENetHost* host, const EnetLimits& limits);
std::unique_ptr<ClientTransport> MakeClient(ENetHost* host, ENetPeer* peer, const EnetLimits& limits);

}  // namespace vq::enet_link
