#pragma once
// A small non-blocking IPv4 UDP socket for LAN discovery: bind to a port (or any),
// send a datagram to an address, take what arrived without waiting. Nothing here
// sends on its own: callers choose every destination.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vq {

struct UdpEndpoint {
  std::uint32_t address = 0;  // IPv4, host byte order
  std::uint16_t port = 0;
  std::string AddressText() const;  // "192.168.1.20"
  std::string ToString() const;     // "192.168.1.20:47777"
  bool operator==(const UdpEndpoint&) const = default;
};

// "a.b.c.d" only (no names, no lookups); nullopt otherwise.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
// Loopback (127/8), private (10/8, 172.16/12, 192.168/16) and link-local (169.254/16)
// addresses: the sources a LAN game may answer.
bool IsLocalNetworkAddress(std::uint32_t address);

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds every local address on `port` (0: any free port); `broadcast` allows sending
  // to broadcast addresses. False with `error` set when the port cannot be had.
  bool Open(std::uint16_t port, bool broadcast, std::string& error);
  void Close();
  bool isOpen() const { return fd_ >= 0; }
  std::uint16_t localPort() const;

  // False with `error` when the system refuses (no route, no such network, ...).
  bool SendTo(const UdpEndpoint& to, std::span<const std::uint8_t> datagram, std::string& error);
  // The next waiting datagram into `buffer`: its full size (larger than the buffer
  // when it was cut), or nullopt when nothing is waiting.
  std::optional<std::size_t> Receive(std::span<std::uint8_t> buffer, UdpEndpoint& from);

 private:
  int fd_ = -1;
};

}  // namespace vq
