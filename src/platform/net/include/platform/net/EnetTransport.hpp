#pragma once
// The game's UDP transport, on ENet: one game port, one channel (0, reliable and
// ordered), bounded packet sizes and queued data, a connect timeout, and a clean
// disconnect (the peer is told and the goodbye is flushed before the host goes).
// A client presents the game's protocol tag when it connects; the server turns away
// anything else.
#include <cstdint>
#include <cstddef>
#include <string>

#include "platform/net/Transport.hpp"

namespace vq {

struct EnetLimits {
  std::size_t maxPacketBytes = kMaxPacketBytes;  // per packet, sent or received
  std::size_t maxWaitingData = 1024 * 1024;      // per peer, waiting to be delivered
  // A peer whose datagrams go unacknowledged this long is dropped. Resends are spaced
  // at most `maxResendMs` apart (ENet doubles the wait on every resend otherwise), so
  // a lossy, slow link keeps retrying instead of giving up after a few losses in a row.
  std::uint32_t timeoutMs = 8000;
  std::uint32_t maxResendMs = 500;
  std::uint32_t goodbyeWaitMs = 200;  // how long a clean disconnect waits
  // A connection's packets wait and go out together at most this often (at 60 frames
  // a second: every third frame, twenty sends a second), so fewer datagrams and
  // acknowledgements cross; an object that publishes its pose twenty times a second
  // or less often waits a frame or two at most.
  std::uint32_t sendIntervalMs = 40;
  // Server: a connection that has not finished ENet's handshake this long after its
  // first packet is dropped, and so is one we closed that never acknowledges it.
  // (Long enough for ten tries at the capped resend wait: a lossy link still gets in.)
  std::uint32_t handshakeTimeoutMs = 5000;
  // Server: while fewer slots than this are free, the oldest unfinished handshake gives
  // way. A flood of connects that never finish would otherwise hold every slot until
  // the timeout; now it must outpace every frame's reads to keep a joiner out, while a
  // real handshake, which finishes within a round trip, is never the oldest. At most a
  // quarter of the slots are kept free this way.
  std::size_t freeSlotReserve = 16;
  // Server: datagrams read per Poll at most (a flood must not stall the frame), and the
  // socket's receive buffer, sized for bursts between two frames.
  std::size_t maxDatagramsPerPoll = 16384;
  int receiveBufferBytes = 8 * 1024 * 1024;
  // Client: bind the local socket to this address ("127.0.0.2" in tests; empty: any).
  std::string clientBindAddress;
};

class EnetTransport final : public Transport {
 public:
  // `bindAddress`: where the server listens ("127.0.0.1" in tests; empty for every
  // local address).
  explicit EnetTransport(std::string bindAddress = "", EnetLimits limits = {});
  ~EnetTransport() override;

  std::unique_ptr<ServerTransport> Listen(std::uint16_t port, int maxConnections, std::string& error) override;
  std::unique_ptr<ClientTransport> Connect(std::string_view host, std::uint16_t port, std::string& error) override;

  // Carried in ENet's connect data: "VQN" and the protocol version (3: packets
  // compressed with Zstandard). A joiner of another version is turned away at connect.
  static constexpr std::uint32_t kProtocolTag = 0x564E5103u;

 private:
  std::string bindAddress_;
  EnetLimits limits_;
  bool initialised_ = false;
};

}  // namespace vq
