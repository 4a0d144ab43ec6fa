#include "EnetLink.hpp"

#include <enet/time.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

namespace vq::enet_link {

namespace {
std::mutex gInitMutex;
int gInitCount = 0;
}  // namespace

bool AcquireEnet() {
  std::lock_guard lock(gInitMutex);
  if (gInitCount == 0 && enet_initialize() != 0) return false;
  ++gInitCount;
  return true;
}

void ReleaseEnet() {
  std::lock_guard lock(gInitMutex);
  if (--gInitCount == 0) enet_deinitialize();
}

void ApplyLimits(ENetHost* host, const EnetLimits& limits) {
  host->maximumPacketSize = limits.maxPacketBytes;
  host->maximumWaitingData = limits.maxWaitingData;
}

// ENet counts in 32 bits and leaves resetting to us: fold into 64-bit totals.
void CollectStats(ENetHost* host, TransportStats& stats) {
  stats.bytesSent += host->totalSentData;
  stats.bytesReceived += host->totalReceivedData;
  stats.packetsSent += host->totalSentPackets;
  stats.packetsReceived += host->totalReceivedPackets;
  host->totalSentData = host->totalReceivedData = 0;
  host->totalSentPackets = host->totalReceivedPackets = 0;
}

std::uint64_t ResendCounter::Take(const ENetPeer& peer) {
  const bool sameEpoch = peer.packetLossEpoch == epoch && peer.packetsLost >= lost;
  const std::uint64_t grown = sameEpoch ? peer.packetsLost - lost : peer.packetsLost;
  epoch = peer.packetLossEpoch;
  lost = peer.packetsLost;
  return grown;
}

// Peer timeouts for real networks. ENet drops a peer once a datagram goes unanswered
// for `timeoutMs`, or earlier after a number of resends; the resend limit is set out of
// reach so that only silence for `timeoutMs` ends a link.
void SetPeerTimeouts(ENetPeer* peer, const EnetLimits& limits) {
  constexpr enet_uint32 kResendsNeverReached = 1u << 16;
  enet_peer_timeout(peer, kResendsNeverReached, limits.timeoutMs, limits.timeoutMs);
}

// ENet doubles a reliable command's resend wait each time it is lost, so a handful of
// losses in a row (common at 20 % loss each way) push the next try past the peer
// timeout and drop a link that works. Waits are capped at `maxResendMs`, or at ENet's
// own first wait (round trip plus four deviations) when that is longer.
void CapResendWaits(ENetPeer* peer, const EnetLimits& limits) {
  const enet_uint32 cap =
      std::max<enet_uint32>(limits.maxResendMs, peer->roundTripTime + 4 * peer->roundTripTimeVariance);
  for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands})
    for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > cap) command->roundTripTimeout = cap;
    }
  // ENet looks for lost commands again only at the peer's next timeout, set from the
  // doubled wait when the command went out: bring it forward to the capped one.
  if (enet_list_empty(&peer->sentReliableCommands)) return;
  const auto* oldest = static_cast<const ENetOutgoingCommand*>(enet_list_front(&peer->sentReliableCommands));
  const enet_uint32 due = oldest->sentTime + oldest->roundTripTimeout;
  if (ENET_TIME_LESS(due, peer->nextTimeout)) peer->nextTimeout = due;
}

// Asks for a larger receive buffer; without privileges the kernel caps it at its
// configured maximum, with them SO_RCVBUFFORCE gets the size asked for.
void SetReceiveBuffer(ENetSocket socket, int bytes) {
  if (bytes <= 0) return;
  enet_socket_set_option(socket, ENET_SOCKOPT_RCVBUF, bytes);
  int granted = 0;
  socklen_t size = sizeof granted;
  if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &size) == 0 && granted < bytes)
    setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
}

std::string HostText(const ENetAddress& address) {
  char host[64] = "?";
  enet_address_get_host_ip(&address, host, sizeof host);
  return host;
}

std::string AddressText(const ENetAddress& address) { return fmt::format("{}:{}", HostText(address), address.port); }

// Every packet goes out compressed with its connection's history (PacketCompression);
// `scratch` holds the compressed bytes, reused from packet to packet.
bool SendReliable(ENetPeer* peer, PacketCompressor& compressor, std::span<const std::uint8_t> packet,
                  std::vector<std::uint8_t>& scratch) {
  if (!compressor.Compress(packet, scratch)) return false;
  ENetPacket* sent = enet_packet_create(scratch.data(), scratch.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!sent) return false;
  if (enet_peer_send(peer, 0, sent) != 0) {
    enet_packet_destroy(sent);
    return false;
  }
  return true;
}

// Whether a paced send is due: `sendIntervalMs` since the last one.
bool SendDue(enet_uint32& lastSend, std::uint32_t intervalMs) {
  const enet_uint32 now = enet_time_get();
  if (now - lastSend < intervalMs) return false;  // wraps like ENet's own clock
  lastSend = now;
  return true;
}

// Sends goodbyes and waits (bounded) for them to be acknowledged.
void SayGoodbye(ENetHost* host, std::uint32_t waitMs, std::size_t peersLeft) {
  ENetEvent event;
  const enet_uint32 start = enet_time_get();
  while (peersLeft > 0 && enet_time_get() - start < waitMs) {
    const int r = enet_host_service(host, &event, 10);
    if (r < 0) break;
    if (r == 0) continue;
    if (event.type == ENET_EVENT_TYPE_RECEIVE)
      enet_packet_destroy(event.packet);
    else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
      --peersLeft;
  }
}
}  // namespace vq::enet_link
