/*
 * Wraps one non-blocking IPv4 UDP socket and the text forms of its addresses. Open must succeed
 * before SendTo or Receive can move datagrams; both check the descriptor first, and Close or the
 * destructor gives it back. Addresses and ports are held in host byte order and converted only at
 * the system calls.
 */
#include "platform/net/UdpSocket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace vq {

std::string UdpEndpoint::AddressText() const {
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string UdpEndpoint::ToString() const { return AddressText() + ":" + std::to_string(port); }

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::size_t digits = static_cast<std::size_t>(end - text.data());
    if (ec != std::errc() || digits == 0 || digits > 3 || value > 255) return std::nullopt;
    address = (address << 8) | value;
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

bool IsLocalNetworkAddress(std::uint32_t a) {
  return (a >> 24) == 127 || (a >> 24) == 10 || (a >> 20) == ((172u << 4) | 1u) || (a >> 16) == ((192u << 8) | 168u) ||
         (a >> 16) == ((169u << 8) | 254u);
}

UdpSocket::~UdpSocket() { Close(); }

// Drops any socket already held, even if opening the new one then fails. Port 0 lets the system
// choose; localPort tells which.
bool UdpSocket::Open(std::uint16_t port, bool broadcast, std::string& error) {
  Close();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  const int yes = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (broadcast) ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    // Read before Close, which may change errno.
    error = std::strerror(errno);
    Close();
    return false;
  }
  return true;
}

void UdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  // The -1 makes a second Close do nothing.
  fd_ = -1;
}

std::uint16_t UdpSocket::localPort() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

bool UdpSocket::SendTo(const UdpEndpoint& to, std::span<const std::uint8_t> datagram, std::string& error) {
  if (fd_ < 0) {
    error = "socket not open";
    return false;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(to.address);
  peer.sin_port = htons(to.port);
  if (::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// An empty datagram gives 0, while nullopt means nothing was read and leaves `from` untouched. The
// count can exceed the buffer's size, so compare the two before using the bytes.
std::optional<std::size_t> UdpSocket::Receive(std::span<std::uint8_t> buffer, UdpEndpoint& from) {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  // MSG_TRUNC: the datagram's whole length, so over-long ones can be told apart.
  ssize_t n = -1;
  // A refused earlier send is reported once on the next receive; look past it.
  for (int attempt = 0; attempt < 4 && n < 0; ++attempt) {
    // recvfrom overwrites the size, so each try sets it again.
    size = sizeof peer;
    n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&peer), &size);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
  }
  if (n < 0) return std::nullopt;
  from.address = ntohl(peer.sin_addr.s_addr);
  from.port = ntohs(peer.sin_port);
  return static_cast<std::size_t>(n);
}

}  // namespace vq
