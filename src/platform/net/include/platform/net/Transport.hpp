#pragma once
// What the networking layer needs of a transport: one reliable, ordered channel per
// connection, connect and disconnect events, and byte counts. Two implementations:
// InMemoryNetwork (deterministic, for devices side by side in one process) and
// EnetTransport (UDP through ENet). Everything runs on the main thread: Poll() hands
// over what arrived since the last call, Send() queues, Flush() pushes queued data out.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

// Chosen by the transport; never reused while the transport lives. 0 is none.
using TransportConnection = std::uint32_t;

struct TransportEvent {
  // Refused: the transport dropped a would-be connection before it became one (a
  // handshake that never finished); `data` holds a line saying who and why.
  enum class Kind { Connected, Disconnected, Data, Refused };
  Kind kind = Kind::Data;
  TransportConnection connection = 0;
  std::vector<std::uint8_t> data;
  // Disconnected: the other end closed on purpose (a goodbye), not a link that dropped.
  bool goodbye = false;
  // Connected (server side): the other end's address, without its port, for what is
  // counted per address.
  std::string peer;
};

struct TransportStats {
  std::uint64_t bytesSent = 0;  // on the wire, with the transport's own headers
  std::uint64_t bytesReceived = 0;
  std::uint64_t packetsSent = 0;
  std::uint64_t packetsReceived = 0;
  // Our packets (or pieces of them) sent again for want of a timely acknowledgement;
  // their datagrams are in packetsSent and bytesSent too.
  std::uint64_t packetsResent = 0;
};

// Largest packet a connection accepts; anything bigger is refused by the transport.
inline constexpr std::size_t kMaxPacketBytes = 256 * 1024;

class ServerTransport {
 public:
  virtual ~ServerTransport() = default;  // closes every connection cleanly
  virtual void Send(TransportConnection connection, std::span<const std::uint8_t> packet) = 0;
  // Closes with a goodbye: the other end knows it was sent away.
  virtual void Disconnect(TransportConnection connection) = 0;
  // Closes without a goodbye: to the other end the link dropped, so it may come back.
  virtual void Drop(TransportConnection connection) = 0;
  // Forgets the connection without a word: the other end hears nothing and finds out
  // by its own timeout. For a connection that gives way at a crowded door: a flood
  // that opens a new connection whenever one is closed learns of it late.
  virtual void Abandon(TransportConnection connection) = 0;
  virtual void Poll(std::vector<TransportEvent>& events) = 0;
  // Takes back the events of the last Poll once they are handled (and empties the
  // list), so their buffers can carry the next packets instead of new ones.
  virtual void Recycle(std::vector<TransportEvent>& events) { events.clear(); }
  virtual void Flush() = 0;
  virtual TransportStats stats() const = 0;
  // What stats().packetsResent holds of one connection (0 once it is gone).
  virtual std::uint64_t packetsResentTo(TransportConnection) const { return 0; }
};

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;  // disconnects cleanly, with a goodbye
  // Queued until the connection is up; Poll reports Connected, or Disconnected when
  // the server refuses, cannot be reached in time, or the link drops.
  virtual void Send(std::span<const std::uint8_t> packet) = 0;
  virtual void Poll(std::vector<TransportEvent>& events) = 0;
  virtual void Recycle(std::vector<TransportEvent>& events) { events.clear(); }
  virtual void Flush() = 0;
  virtual TransportStats stats() const = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // nullptr with `error` set when the port cannot be opened. `maxConnections` counts
  // every connection the server holds at once, joiners not yet checked included.
  virtual std::unique_ptr<ServerTransport> Listen(std::uint16_t port, int maxConnections, std::string& error) = 0;
  virtual std::unique_ptr<ClientTransport> Connect(std::string_view host, std::uint16_t port, std::string& error) = 0;
};

}  // namespace vq
