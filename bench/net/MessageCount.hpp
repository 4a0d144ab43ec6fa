#pragma once
// A server transport wrapper that counts the game's messages it carries, per
// connection and each way, so a host's figures can be set beside its clients': what
// a host's network manager counts also holds its own client's messages, which never
// leave the process.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/Transport.hpp"

namespace benchnet {

struct MessageTally {
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
};

// Messages by transport connection, in the order the connections came.
struct MessageBook {
  std::map<vq::TransportConnection, MessageTally> connections;

  MessageTally Total() const {
    MessageTally all;
    for (const auto& [id, t] : connections) {
      all.sent += t.sent;
      all.received += t.received;
    }
    return all;
  }

  // The messages framed in one packet (u8 id, u16 length, payload).
  static std::uint64_t Count(std::span<const std::uint8_t> packet) {
    std::uint64_t n = 0;
    for (std::size_t at = 0; at + vq::kMessageHeaderBytes <= packet.size(); ++n)
      at += vq::kMessageHeaderBytes + (packet[at + 1] | (std::size_t{packet[at + 2]} << 8));
    return n;
  }
};

class MessageCountingTransport : public vq::Transport {
 public:
  MessageCountingTransport(std::shared_ptr<vq::Transport> inner, std::shared_ptr<MessageBook> book)
      : inner_(std::move(inner)), book_(std::move(book)) {}

  std::unique_ptr<vq::ServerTransport> Listen(std::uint16_t port, int maxConnections, std::string& error) override {
    auto server = inner_->Listen(port, maxConnections, error);
    if (!server) return nullptr;
    return std::make_unique<Server>(std::move(server), book_);
  }
  std::unique_ptr<vq::ClientTransport> Connect(std::string_view host, std::uint16_t port, std::string& error) override {
    return inner_->Connect(host, port, error);
  }

 private:
  struct Server : vq::ServerTransport {
    Server(std::unique_ptr<vq::ServerTransport> wrapped, std::shared_ptr<MessageBook> counts)
        : inner(std::move(wrapped)), book(std::move(counts)) {}
    void Send(vq::TransportConnection c, std::span<const std::uint8_t> packet) override {
      book->connections[c].sent += MessageBook::Count(packet);
      inner->Send(c, packet);
    }
    void Disconnect(vq::TransportConnection c) override { inner->Disconnect(c); }
    void Drop(vq::TransportConnection c) override { inner->Drop(c); }
    void Abandon(vq::TransportConnection c) override { inner->Abandon(c); }
    void Poll(std::vector<vq::TransportEvent>& events) override {
      const std::size_t from = events.size();
      inner->Poll(events);
      for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].kind == vq::TransportEvent::Kind::Data)
          book->connections[events[i].connection].received += MessageBook::Count(events[i].data);
    }
    void Recycle(std::vector<vq::TransportEvent>& events) override { inner->Recycle(events); }
    void Flush() override { inner->Flush(); }
    vq::TransportStats stats() const override { return inner->stats(); }
    std::unique_ptr<vq::ServerTransport> inner;
    std::shared_ptr<MessageBook> book;
  };

  std::shared_ptr<vq::Transport> inner_;
  std::shared_ptr<MessageBook> book_;
};

}  // namespace benchnet
