#include "platform/net/EnetTransport.hpp"

#include <enet/enet.h>
#include <enet/time.h>
#include <sys/socket.h>

#include <fmt/format.h>

#include "platform/net/PacketCompression.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vq {

namespace {

constexpr std::size_t kMaxPeersPerAddress = 4;

std::mutex gInitMutex;
int gInitCount = 0;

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

class EnetServer final : public ServerTransport {
 public:
  EnetServer(ENetHost* host, EnetLimits limits) : host_(host), limits_(limits), slots_(host->peerCount) {}
  ~EnetServer() override {
    for (auto& [id, peer] : peers_) {
      peer.outbox.Send(peer.enet, peer.compressor, scratch_);
      enet_peer_disconnect(peer.enet, kGoodbyeData);
    }
    SayGoodbye(host_, limits_.goodbyeWaitMs, peers_.size());
    for (auto& [id, peer] : peers_) enet_peer_reset(peer.enet);
    enet_host_destroy(host_);
    ReleaseEnet();
  }

  void Send(TransportConnection connection, std::span<const std::uint8_t> packet) override {
    auto it = peers_.find(connection);
    if (it == peers_.end() || packet.size() > limits_.maxPacketBytes) return;
    Peer& peer = it->second;
    if (!peer.outbox.Add(peer.enet, peer.compressor, packet, limits_.maxPacketBytes, scratch_))
      enet_peer_disconnect(peer.enet, 0);
  }

  void Disconnect(TransportConnection connection) override { Close(connection, kGoodbyeData); }
  void Drop(TransportConnection connection) override { Close(connection, 0); }
  void Abandon(TransportConnection connection) override {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    it->second.enet->data = nullptr;
    enet_peer_reset(it->second.enet);  // its slot is free at once; nothing goes out
    peers_.erase(it);
  }

  void Poll(std::vector<TransportEvent>& events) override {
    // Every waiting datagram is read, up to a bound: ENet reads at most 256 per pass,
    // and a socket left full makes the kernel drop the honest players' datagrams too.
    constexpr std::size_t kDatagramsPerPass = 256;
    const std::size_t passes = std::max<std::size_t>(1, limits_.maxDatagramsPerPoll / kDatagramsPerPass);
    ENetEvent event;
    for (std::size_t pass = 0; pass < passes;) {
      const int r = enet_host_service(host_, &event, 0);
      if (r < 0) break;
      if (r > 0) {
        Handle(event, events);
        continue;
      }
      ++pass;
      KeepSlotsFree(events);
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      if (enet_socket_wait(host_->socket, &condition, 0) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE)) break;
    }
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* peer = &host_->peers[i];
      // The handshake's answer too: on a lossy link it must keep trying until the timeout.
      if (peer->state != ENET_PEER_STATE_DISCONNECTED) CapResendWaits(peer, limits_);
      CheckHandshake(i, peer, events);
    }
    CollectStats(host_, stats_);
  }

  void Flush() override {
    if (SendDue(lastSend_, limits_.sendIntervalMs))
      for (auto& [id, peer] : peers_)
        if (!peer.outbox.Send(peer.enet, peer.compressor, scratch_)) enet_peer_disconnect(peer.enet, 0);
    enet_host_flush(host_);
    CollectStats(host_, stats_);
  }
  TransportStats stats() const override { return stats_; }

 private:
  // How long a slot has been in its current unfinished state (a handshake, or a close
  // the other side never acknowledges), by the peer's connect id.
  struct Slot {
    enet_uint32 connectId = 0;
    enet_uint32 since = 0;
    bool waiting = false;
  };

  static bool Unfinished(ENetPeerState state) {
    switch (state) {
      case ENET_PEER_STATE_CONNECTING:
      case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
      case ENET_PEER_STATE_CONNECTION_PENDING:
      case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
      case ENET_PEER_STATE_DISCONNECT_LATER:
      case ENET_PEER_STATE_DISCONNECTING:
      case ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT:
      case ENET_PEER_STATE_ZOMBIE:
        return true;
      default:
        return false;
    }
  }

  static bool Handshaking(ENetPeerState state) {
    return state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || state == ENET_PEER_STATE_CONNECTION_PENDING ||
           state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
  }

  // Keeps `freeSlotReserve` slots free by resetting the oldest handshakes, those seen
  // unfinished at an earlier poll (a connect that arrived just now is never picked).
  void KeepSlotsFree(std::vector<TransportEvent>& events) {
    std::size_t free = 0;
    for (std::size_t i = 0; i < host_->peerCount; ++i)
      if (host_->peers[i].state == ENET_PEER_STATE_DISCONNECTED) ++free;
    // At most a quarter of the slots, so handshakes always have room to finish.
    const std::size_t reserve = std::min(limits_.freeSlotReserve, host_->peerCount / 4);
    while (free < reserve) {
      std::size_t oldest = host_->peerCount;
      for (std::size_t i = 0; i < host_->peerCount; ++i) {
        const Slot& slot = slots_[i];
        if (!Handshaking(host_->peers[i].state) || !slot.waiting || slot.connectId != host_->peers[i].connectID)
          continue;
        if (oldest == host_->peerCount || static_cast<std::int32_t>(slot.since - slots_[oldest].since) < 0) oldest = i;
      }
      if (oldest == host_->peerCount) return;
      ENetPeer* peer = &host_->peers[oldest];
      const std::string line =
          fmt::format("a half-open connection from {}: every slot was taken, the oldest handshake gave way",
                      AddressText(peer->address));
      events.push_back(TransportEvent{TransportEvent::Kind::Refused, 0, {line.begin(), line.end()}});
      peer->data = nullptr;  // a handshake has no connection of ours yet
      enet_peer_reset(peer);
      slots_[oldest].waiting = false;
      ++free;
    }
  }

  // A slot that stays unfinished past the handshake timeout is freed, so that
  // connect packets which never complete cannot keep players out.
  void CheckHandshake(std::size_t index, ENetPeer* peer, std::vector<TransportEvent>& events) {
    Slot& slot = slots_[index];
    if (!Unfinished(peer->state)) {
      slot.waiting = false;
      return;
    }
    const enet_uint32 now = enet_time_get();
    if (!slot.waiting || slot.connectId != peer->connectID) {
      slot = Slot{peer->connectID, now, true};
      return;
    }
    if (now - slot.since < limits_.handshakeTimeoutMs) return;  // wraps like ENet's own clock
    const bool closing = peer->state >= ENET_PEER_STATE_DISCONNECT_LATER;
    if (!closing) {
      const std::string line = fmt::format("a half-open connection from {}: no handshake within {} ms",
                                           AddressText(peer->address), limits_.handshakeTimeoutMs);
      events.push_back(TransportEvent{TransportEvent::Kind::Refused, 0, {line.begin(), line.end()}});
    }
    const auto id = static_cast<TransportConnection>(reinterpret_cast<std::uintptr_t>(peer->data));
    peer->data = nullptr;
    if (id != 0 && peers_.erase(id)) events.push_back(TransportEvent{TransportEvent::Kind::Disconnected, id, {}});
    enet_peer_reset(peer);
    slot.waiting = false;
  }

  void Close(TransportConnection connection, enet_uint32 data) {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    Peer& peer = it->second;
    peer.outbox.Send(peer.enet, peer.compressor, scratch_);  // a refusal's reason goes first
    peer.enet->data = nullptr;                               // no event for a connection we closed ourselves
    enet_peer_disconnect_later(peer.enet, data);
    peers_.erase(it);
  }

  void Handle(const ENetEvent& event, std::vector<TransportEvent>& events) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        if (event.data != EnetTransport::kProtocolTag) {
          enet_peer_disconnect_now(event.peer, 0);  // not one of ours
          break;
        }
        const TransportConnection id = nextId_++;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        SetPeerTimeouts(event.peer, limits_);
        peers_.try_emplace(id, event.peer);
        TransportEvent connected{TransportEvent::Kind::Connected, id, {}};
        connected.peer = HostText(event.peer->address);
        events.push_back(std::move(connected));
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const auto id = static_cast<TransportConnection>(reinterpret_cast<std::uintptr_t>(event.peer->data));
        auto it = id != 0 && event.channelID == 0 ? peers_.find(id) : peers_.end();
        if (it != peers_.end()) {
          TransportEvent data{TransportEvent::Kind::Data, id, {}};
          const auto* bytes = static_cast<const std::uint8_t*>(event.packet->data);
          if (it->second.decompressor.Decompress({bytes, event.packet->dataLength}, data.data,
                                                 limits_.maxPacketBytes)) {
            events.push_back(std::move(data));
          } else {
            // The rest of this connection's stream cannot be read: it is closed.
            const std::string line = fmt::format("connection {} from {}: a packet that does not decompress", id,
                                                 AddressText(event.peer->address));
            events.push_back(TransportEvent{TransportEvent::Kind::Refused, 0, {line.begin(), line.end()}});
            events.push_back(TransportEvent{TransportEvent::Kind::Disconnected, id, {}});
            event.peer->data = nullptr;
            enet_peer_disconnect_later(event.peer, 0);
            peers_.erase(it);
          }
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const auto id = static_cast<TransportConnection>(reinterpret_cast<std::uintptr_t>(event.peer->data));
        event.peer->data = nullptr;
        if (id != 0 && peers_.erase(id))
          events.push_back(TransportEvent{TransportEvent::Kind::Disconnected, id, {}, event.data == kGoodbyeData});
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  ENetHost* host_;
  EnetLimits limits_;
  struct Peer {
    explicit Peer(ENetPeer* peer) : enet(peer) {}
    ENetPeer* enet;
    PacketCompressor compressor;
    PacketDecompressor decompressor;
    Outbox outbox;
  };
  std::unordered_map<TransportConnection, Peer> peers_;
  std::vector<std::uint8_t> scratch_;
  std::vector<Slot> slots_;
  enet_uint32 lastSend_ = 0;
  TransportConnection nextId_ = 1;
  TransportStats stats_;
};

class EnetClient final : public ClientTransport {
 public:
  EnetClient(ENetHost* host, ENetPeer* peer, EnetLimits limits) : host_(host), peer_(peer), limits_(limits) {}
  ~EnetClient() override {
    if (connected_) {
      outbox_.Send(peer_, compressor_, scratch_);
      enet_peer_disconnect(peer_, kGoodbyeData);
      SayGoodbye(host_, limits_.goodbyeWaitMs, 1);
    }
    if (!closed_) enet_peer_reset(peer_);
    enet_host_destroy(host_);
    ReleaseEnet();
  }

  void Send(std::span<const std::uint8_t> packet) override {
    if (closed_ || packet.size() > limits_.maxPacketBytes) return;
    // Held until the connection is up, bounded like everything else; then until the
    // next paced send.
    if (!connected_) {
      // It goes out as one packet once connected, so it stays within one packet's size.
      if (outbox_.bytes.size() + packet.size() > std::min(limits_.maxWaitingData, limits_.maxPacketBytes)) return;
      outbox_.bytes.insert(outbox_.bytes.end(), packet.begin(), packet.end());
      return;
    }
    outbox_.Add(peer_, compressor_, packet, limits_.maxPacketBytes, scratch_);
  }

  void Poll(std::vector<TransportEvent>& events) override {
    if (closed_) return;
    ENetEvent event;
    while (!closed_ && enet_host_service(host_, &event, 0) > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          connected_ = true;
          SetPeerTimeouts(peer_, limits_);
          events.push_back(TransportEvent{TransportEvent::Kind::Connected, 1, {}});
          break;
        case ENET_EVENT_TYPE_RECEIVE: {
          if (event.channelID == 0) {
            TransportEvent data{TransportEvent::Kind::Data, 1, {}};
            const auto* bytes = static_cast<const std::uint8_t*>(event.packet->data);
            if (decompressor_.Decompress({bytes, event.packet->dataLength}, data.data, limits_.maxPacketBytes)) {
              events.push_back(std::move(data));
            } else {
              // A host whose stream cannot be read is left like a dropped link.
              enet_packet_destroy(event.packet);
              enet_peer_disconnect_now(peer_, 0);
              closed_ = true;
              connected_ = false;
              events.push_back(TransportEvent{TransportEvent::Kind::Disconnected, 1, {}});
              break;
            }
          }
          enet_packet_destroy(event.packet);
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
          closed_ = true;
          connected_ = false;
          events.push_back(TransportEvent{TransportEvent::Kind::Disconnected, 1, {}, event.data == kGoodbyeData});
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    // Also while connecting: a joiner turned away by a full server retries steadily.
    if (!closed_) CapResendWaits(peer_, limits_);
    CollectStats(host_, stats_);
  }

  void Flush() override {
    if (closed_) return;
    if (connected_ && SendDue(lastSend_, limits_.sendIntervalMs)) outbox_.Send(peer_, compressor_, scratch_);
    enet_host_flush(host_);
    CollectStats(host_, stats_);
  }
  TransportStats stats() const override { return stats_; }

 private:
  ENetHost* host_;
  ENetPeer* peer_;
  EnetLimits limits_;
  bool connected_ = false;
  bool closed_ = false;
  Outbox outbox_;  // uncompressed: compressed as it goes out
  enet_uint32 lastSend_ = 0;
  PacketCompressor compressor_;
  PacketDecompressor decompressor_;
  std::vector<std::uint8_t> scratch_;
  TransportStats stats_;
};

}  // namespace

EnetTransport::EnetTransport(std::string bindAddress, EnetLimits limits)
    : bindAddress_(std::move(bindAddress)), limits_(limits) {
  initialised_ = AcquireEnet();
}

EnetTransport::~EnetTransport() {
  if (initialised_) ReleaseEnet();
}

std::unique_ptr<ServerTransport> EnetTransport::Listen(std::uint16_t port, int maxConnections, std::string& error) {
  if (!initialised_) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (!bindAddress_.empty() && enet_address_set_host_ip(&address, bindAddress_.c_str()) != 0) {
    error = "\"" + bindAddress_ + "\" is not an IP address";
    return nullptr;
  }
  const int peers = maxConnections < 1 ? 1 : maxConnections;
  ENetHost* host = enet_host_create(&address, static_cast<std::size_t>(peers), 1, 0, 0);
  if (!host) {
    error = "the port is in use or cannot be opened";
    return nullptr;
  }
  ApplyLimits(host, limits_);
  // A match has at most four players; more connections from one address are refused,
  // so one machine cannot take every slot.
  host->duplicatePeers = kMaxPeersPerAddress;
  SetReceiveBuffer(host->socket, limits_.receiveBufferBytes);
  AcquireEnet();  // held by the server transport
  return std::make_unique<EnetServer>(host, limits_);
}

std::unique_ptr<ClientTransport> EnetTransport::Connect(std::string_view hostName, std::uint16_t port,
                                                        std::string& error) {
  if (!initialised_) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address;
  address.port = port;
  const std::string name(hostName);
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    error = "the host name \"" + name + "\" cannot be resolved";
    return nullptr;
  }
  ENetAddress local;
  local.host = ENET_HOST_ANY;
  local.port = 0;
  if (!limits_.clientBindAddress.empty() && enet_address_set_host_ip(&local, limits_.clientBindAddress.c_str()) != 0) {
    error = "\"" + limits_.clientBindAddress + "\" is not an IP address";
    return nullptr;
  }
  ENetHost* host = enet_host_create(limits_.clientBindAddress.empty() ? nullptr : &local, 1, 1, 0, 0);
  if (!host) {
    error = "no local socket could be opened";
    return nullptr;
  }
  ApplyLimits(host, limits_);
  ENetPeer* peer = enet_host_connect(host, &address, 1, kProtocolTag);
  if (!peer) {
    enet_host_destroy(host);
    error = "the connection could not be started";
    return nullptr;
  }
  AcquireEnet();
  return std::make_unique<EnetClient>(host, peer, limits_);
}

}  // namespace vq
