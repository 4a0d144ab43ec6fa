#include <enet/time.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "EnetLink.hpp"
#include "platform/runtime/WorkerThread.hpp"

namespace vq {

namespace {

using namespace enet_link;

// The server end: the game port's peers, the door (unfinished handshakes give way
// while too few slots are free, and time out), each peer's compressed stream and
// paced outbox. The frame's sending (compressing the outboxes that are due and handing
// ENet's datagrams to the socket) runs on a thread of its own beside the next frame:
// Flush leaves it pending, and the thread or the next call on this transport makes it,
// under one lock, so ENet, the streams and the outboxes are used by one at a time.
class EnetServer final : public ServerTransport {
 public:
  EnetServer(ENetHost* host, EnetLimits limits)
      : host_(host), limits_(limits), slots_(host->peerCount), sender_("vq-enet-send") {}
  ~EnetServer() override {
    FinishSend();
    sender_.Wait();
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
    FinishSend();
    auto it = peers_.find(connection);
    if (it == peers_.end() || packet.size() > limits_.maxPacketBytes) return;
    Peer& peer = it->second;
    if (!peer.outbox.Add(peer.enet, peer.compressor, packet, limits_.maxPacketBytes, scratch_))
      enet_peer_disconnect(peer.enet, 0);
  }

  void Disconnect(TransportConnection connection) override { Close(connection, kGoodbyeData); }
  void Drop(TransportConnection connection) override { Close(connection, 0); }
  void Abandon(TransportConnection connection) override {
    FinishSend();
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    it->second.enet->data = nullptr;
    enet_peer_reset(it->second.enet);  // its slot is free at once; nothing goes out
    peers_.erase(it);
  }

  void Recycle(std::vector<TransportEvent>& events) override { receiveBuffers_.Recycle(events); }

  void Poll(std::vector<TransportEvent>& events) override {
    FinishSend();
    // Every waiting datagram is read, up to a bound: ENet reads at most 256 per pass,
    // and a socket left full makes the kernel drop the honest players' datagrams too.
    constexpr std::size_t kDatagramsPerPass = 256;
    const std::size_t passes = std::max<std::size_t>(1, limits_.maxDatagramsPerPoll / kDatagramsPerPass);
    for (std::size_t pass = 0; pass < passes; ++pass) {
      const enet_uint32 receivedBefore = host_->totalReceivedPackets;
      if (!ServiceOnce(events)) break;
      KeepSlotsFree(events);
      // A pass that read fewer than ENet's most read the socket until it was empty.
      if (host_->totalReceivedPackets - receivedBefore < kDatagramsPerPass) break;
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
    CountResends();
  }

  void Flush() override {
    FinishSend();
    {
      std::lock_guard lock(sendMutex_);
      sendDue_ = SendDue(lastSend_, limits_.sendIntervalMs);
      sendPending_ = true;
    }
    // The thread takes the send when it comes round; while it has not come round to
    // the last one (a loaded machine), the send is made here, now.
    if (sender_.running())
      FinishSend();
    else
      sender_.Start([this] { FinishSend(); });
  }
  TransportStats stats() const override {
    FinishSend();
    return stats_;
  }
  std::uint64_t packetsResentTo(TransportConnection connection) const override {
    FinishSend();
    auto it = peers_.find(connection);
    return it == peers_.end() ? 0 : it->second.resent;
  }

 private:
  // How long a slot has been in its current unfinished state (a handshake, or a close
  // the other side never acknowledges), by the peer's connect id.
  struct Slot {
    enet_uint32 connectId = 0;
    enet_uint32 since = 0;
    bool waiting = false;
  };

  // The send Flush left, made by whoever comes first: the sender's thread, or the next
  // call on this transport (which then never waits for the thread to be scheduled).
  // The other finds it done. Waiting changes nothing a caller sees, so the const
  // calls take it too.
  void FinishSend() const { const_cast<EnetServer*>(this)->SendPending(); }
  void SendPending() {
    std::lock_guard lock(sendMutex_);
    if (!sendPending_) return;
    sendPending_ = false;
    SendOut(sendDue_);
  }

  // The outboxes when a paced send is due, then whatever ENet has queued (resends,
  // pings, acknowledgements).
  void SendOut(bool due) {
    if (due)
      for (auto& [id, peer] : peers_)
        if (!peer.outbox.Send(peer.enet, peer.compressor, scratch_)) enet_peer_disconnect(peer.enet, 0);
    enet_host_flush(host_);
    CollectStats(host_, stats_);
    CountResends();
  }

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

  // One pass of ENet's sending and reading, and every event it makes. A service reads
  // until the socket is empty (or ENet's most) and hands out the first event; the rest
  // wait in ENet's queue, taken without a second trip to the socket. Only a connect or
  // a disconnect can come out of the service before its reading is done: then it runs
  // again. False when ENet fails.
  bool ServiceOnce(std::vector<TransportEvent>& events) {
    ENetEvent event;
    for (;;) {
      int r = enet_host_service(host_, &event, 0);
      if (r < 0) return false;
      const bool readToTheEnd = r == 0 || event.type == ENET_EVENT_TYPE_RECEIVE;
      while (r > 0) {
        Handle(event, events);
        r = enet_host_check_events(host_, &event);
      }
      if (r < 0) return false;
      if (readToTheEnd) return true;
    }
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

  void CountResends() {
    for (auto& [id, peer] : peers_) {
      const std::uint64_t grown = peer.resends.Take(*peer.enet);
      peer.resent += grown;
      stats_.packetsResent += grown;
    }
  }

  void Close(TransportConnection connection, enet_uint32 data) {
    FinishSend();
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
          TransportEvent data{TransportEvent::Kind::Data, id, receiveBuffers_.Take()};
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
    ResendCounter resends;
    std::uint64_t resent = 0;
  };
  std::unordered_map<TransportConnection, Peer> peers_;
  std::vector<std::uint8_t> scratch_;
  ReceiveBuffers receiveBuffers_;
  std::vector<Slot> slots_;
  enet_uint32 lastSend_ = 0;
  TransportConnection nextId_ = 1;
  TransportStats stats_;
  std::mutex sendMutex_;
  bool sendPending_ = false;  // a send Flush left, not yet made
  bool sendDue_ = false;
  // Last, so that it is joined before the rest goes.
  WorkerThread sender_;
};

}  // namespace

std::unique_ptr<ServerTransport> enet_link::MakeServer(ENetHost* host, const EnetLimits& limits) {
  return std::make_unique<EnetServer>(host, limits);
}

}  // namespace vq
