/*
 * Wraps a transport so that every packet sent through it is also copied to a log. Listen and
 * Connect let the inner transport open the endpoint, then hand back a wrapper that records in Send
 * and forwards everything else untouched. Incoming packets are not recorded, so when both ends
 * share one log a message appears under its sender only. The log is shared by the transport, its
 * endpoints and whoever passed it in, and has no lock, so devices sharing it must send from the
 * same thread.
 */
#pragma once
// A transport that passes everything through to another one and keeps a copy of each
// packet its device sends, split into messages: the real traffic of a match, for
// seed corpora and for tests that replay or mangle it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/Transport.hpp"

namespace vqtest {

struct CapturedMessage {
  bool fromHost = false;            // host to client, else client to host
  std::string sender;               // the sending device's name
  std::uint8_t id = 0;              // vq::MessageId
  // A copy of its own, so it stays valid after the sender reuses the packet's buffer.
  std::vector<std::uint8_t> bytes;  // the whole message with its header
};

struct CaptureLog {
  std::vector<CapturedMessage> messages;
  // Looked at for each packet, so recording can be paused and resumed in mid-match; messages
  // already held stay.
  bool enabled = true;

  // Splits a packet into its messages by hopping from header to header. Leftover bytes too short
  // for a header are ignored.
  void Add(bool fromHost, const std::string& sender, std::span<const std::uint8_t> packet) {
    if (!enabled) return;
    std::size_t at = 0;
    while (at + vq::kMessageHeaderBytes <= packet.size()) {
      // The length is two bytes, low byte first, and does not include the header: bytes 0x2C and
      // 0x01 give 44 + 256 = 300.
      const std::size_t length = packet[at + 1] | (std::size_t{packet[at + 2]} << 8);
      const std::size_t end = at + vq::kMessageHeaderBytes + length;
      // A message that claims more bytes than the packet holds ends the split; the whole messages
      // before it are already in the log.
      if (end > packet.size()) return;
      messages.push_back({fromHost, sender, packet[at], {packet.begin() + at, packet.begin() + end}});
      at = end;
    }
  }
};

class CapturingTransport : public vq::Transport {
 public:
  // Both inner and log must be non-null, as they are used without a check.
  CapturingTransport(std::shared_ptr<vq::Transport> inner, std::shared_ptr<CaptureLog> log, std::string name)
      : inner_(std::move(inner)), log_(std::move(log)), name_(std::move(name)) {}

  std::unique_ptr<vq::ServerTransport> Listen(std::uint16_t port, int maxConnections, std::string& error) override {
    auto server = inner_->Listen(port, maxConnections, error);
    // A failure passes straight through: the caller gets null, with error as the inner transport
    // left it.
    if (!server) return nullptr;
    return std::make_unique<Server>(std::move(server), log_, name_);
  }
  std::unique_ptr<vq::ClientTransport> Connect(std::string_view host, std::uint16_t port, std::string& error) override {
    auto client = inner_->Connect(host, port, error);
    if (!client) return nullptr;
    return std::make_unique<Client>(std::move(client), log_, name_);
  }

 private:
  struct Server : vq::ServerTransport {
    Server(std::unique_ptr<vq::ServerTransport> wrapped, std::shared_ptr<CaptureLog> sink, std::string device)
        : inner(std::move(wrapped)), log(std::move(sink)), name(std::move(device)) {}
    // Recorded before forwarding, whatever becomes of the packet afterwards. The connection is not
    // noted, so the same packet sent to three clients is logged three times with nothing to tell
    // the copies apart.
    void Send(vq::TransportConnection c, std::span<const std::uint8_t> packet) override {
      log->Add(true, name, packet);
      inner->Send(c, packet);
    }
    void Disconnect(vq::TransportConnection c) override { inner->Disconnect(c); }
    void Drop(vq::TransportConnection c) override { inner->Drop(c); }
    void Abandon(vq::TransportConnection c) override { inner->Abandon(c); }
    void Poll(std::vector<vq::TransportEvent>& events) override { inner->Poll(events); }
    void Recycle(std::vector<vq::TransportEvent>& events) override { inner->Recycle(events); }
    void Flush() override { inner->Flush(); }
    vq::TransportStats stats() const override { return inner->stats(); }
    std::uint64_t packetsResentTo(vq::TransportConnection c) const override { return inner->packetsResentTo(c); }
    std::unique_ptr<vq::ServerTransport> inner;
    // Held jointly, so the log outlives the CapturingTransport for as long as an endpoint still
    // writes to it.
    std::shared_ptr<CaptureLog> log;
    std::string name;
  };
  struct Client : vq::ClientTransport {
    Client(std::unique_ptr<vq::ClientTransport> wrapped, std::shared_ptr<CaptureLog> sink, std::string device)
        : inner(std::move(wrapped)), log(std::move(sink)), name(std::move(device)) {}
    void Send(std::span<const std::uint8_t> packet) override {
      log->Add(false, name, packet);
      inner->Send(packet);
    }
    void Poll(std::vector<vq::TransportEvent>& events) override { inner->Poll(events); }
    void Recycle(std::vector<vq::TransportEvent>& events) override { inner->Recycle(events); }
    void Flush() override { inner->Flush(); }
    vq::TransportStats stats() const override { return inner->stats(); }
    std::unique_ptr<vq::ClientTransport> inner;
    std::shared_ptr<CaptureLog> log;
    std::string name;
  };

  std::shared_ptr<vq::Transport> inner_;
  std::shared_ptr<CaptureLog> log_;
  std::string name_;
};

}  // namespace vqtest
