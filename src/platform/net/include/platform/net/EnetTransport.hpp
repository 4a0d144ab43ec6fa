#pragma once
// The game's UDP transport, on ENet: one game port, one channel (0, reliable and
// ordered), bounded packet sizes and queued data, a connect timeout, and a clean
// disconnect (the peer is told and the goodbye is flushed before the host goes).
// A client presents the game's protocol tag when it connects; the server turns away
// anything else.
#include <cstdint>
#include <string>

#include "platform/net/Transport.hpp"

namespace vq {

struct EnetLimits {
  std::size_t maxPacketBytes = kMaxPacketBytes;  // per packet, sent or received
  std::size_t maxWaitingData = 1024 * 1024;      // per peer, waiting to be delivered
  std::uint32_t timeoutMinimumMs = 2000;         // a silent peer is dropped after
  std::uint32_t timeoutMaximumMs = 5000;         // between these two limits
  std::uint32_t goodbyeWaitMs = 200;             // how long a clean disconnect waits
};

class EnetTransport final : public Transport {
 public:
  // `bindAddress`: where the server listens ("127.0.0.1" in tests; empty for every
  // local address).
  explicit EnetTransport(std::string bindAddress = "", EnetLimits limits = {});
  ~EnetTransport() override;

  std::unique_ptr<ServerTransport> Listen(std::uint16_t port, int maxConnections, std::string& error) override;
  std::unique_ptr<ClientTransport> Connect(std::string_view host, std::uint16_t port, std::string& error) override;

  // Carried in ENet's connect data: "VQN" and the protocol version.
  static constexpr std::uint32_t kProtocolTag = 0x564E5101u;

 private:
  std::string bindAddress_;
  EnetLimits limits_;
  bool initialised_ = false;
};

}  // namespace vq
