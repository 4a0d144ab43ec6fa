#include <vector>

#include "EnetLink.hpp"

namespace vq {

namespace {

using namespace enet_link;

// The client end: one peer, its compressed stream and paced outbox, with the packets
// sent before the connection is up held (bounded) until it is.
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

  void Recycle(std::vector<TransportEvent>& events) override { receiveBuffers_.Recycle(events); }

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
            TransportEvent data{TransportEvent::Kind::Data, 1, receiveBuffers_.Take()};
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
    stats_.packetsResent += resends_.Take(*peer_);
  }

  void Flush() override {
    if (closed_) return;
    if (connected_ && SendDue(lastSend_, limits_.sendIntervalMs)) outbox_.Send(peer_, compressor_, scratch_);
    enet_host_flush(host_);
    CollectStats(host_, stats_);
    stats_.packetsResent += resends_.Take(*peer_);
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
  ReceiveBuffers receiveBuffers_;
  ResendCounter resends_;
  TransportStats stats_;
};

}  // namespace

std::unique_ptr<ClientTransport> enet_link::MakeClient(ENetHost* host, ENetPeer* peer, const EnetLimits& limits) {
  return std::make_unique<EnetClient>(host, peer, limits);
}

}  // namespace vq
