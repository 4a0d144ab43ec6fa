/*
 * Sends one ICMP echo request from the constructor and matches its reply in isDone, which the
 * caller polls. The socket is non-blocking, so neither step waits for the network. Failed setup, a
 * failed send, a matched reply and a timeout all end in Finish, which closes the socket and fixes
 * the result; later polls return at once.
 */
#include "platform/device/Ping.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/runtime/Log.hpp"

namespace vq {

namespace {
std::atomic<bool> warnedNoSocket{false};
std::atomic<std::uint16_t> nextSequence{1};

// Adds big-endian 16-bit words, folds the carries back in and inverts the sum. The checksum bytes
// must still be zero here: type 8, identifier 0x1234 and sequence 1 add up to 0x1A35, which gives
// 0xE5CA.
std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}
}  // namespace

Ping::Ping(const std::string& address, Log& log) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
    log.Warning("ping: \"{}\" is not an IPv4 address", address);
    Finish(-1);
    return;
  }
  target_ = parsed.s_addr;
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd_ < 0) {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = fd_ >= 0;
  }
  if (fd_ < 0) {
    // exchange returns the previous value, so only the first failure in the process logs.
    if (!warnedNoSocket.exchange(true))
      log.Warning("ping: this system lets the game open no ICMP socket; the internet counts as unreachable");
    Finish(-1);
    return;
  }
  // An unprivileged ICMP socket puts its own identifier in; a raw one takes ours.
  identifier_ = static_cast<std::uint16_t>(::getpid());
  sequence_ = nextSequence.fetch_add(1);
  std::array<std::uint8_t, 16> echo{};
  echo[0] = ICMP_ECHO;
  echo[4] = static_cast<std::uint8_t>(identifier_ >> 8);
  echo[5] = static_cast<std::uint8_t>(identifier_);
  echo[6] = static_cast<std::uint8_t>(sequence_ >> 8);
  echo[7] = static_cast<std::uint8_t>(sequence_);
  const std::uint16_t sum = Checksum(echo.data(), echo.size());
  echo[2] = static_cast<std::uint8_t>(sum >> 8);
  echo[3] = static_cast<std::uint8_t>(sum);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = parsed;
  sentAt_ = std::chrono::steady_clock::now();
  if (::sendto(fd_, echo.data(), echo.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) Finish(-1);
}

Ping::~Ping() {
  if (fd_ >= 0) ::close(fd_);
}

void Ping::Finish(int milliseconds) {
  done_ = true;
  time_ = milliseconds;
  if (fd_ >= 0) ::close(fd_);
  // Keeps the destructor from closing the same descriptor a second time.
  fd_ = -1;
}

bool Ping::isDone() {
  if (done_) return true;
  std::array<std::uint8_t, 1500> buffer{};
  for (;;) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    // An empty queue ends the loop here, as does a receive error; both leave the outcome to the
    // timeout below.
    if (n < 0) break;
    // Packets that do not match are skipped, since the wanted reply may be queued behind them.
    if (from.sin_addr.s_addr != target_) continue;
    std::size_t at = 0;
    // A raw socket hands over the IP header too.
    if (raw_) {
      if (n < 1) continue;
      // The low four bits count the header in 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
      at = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
    }
    if (static_cast<std::size_t>(n) < at + 8 || buffer[at] != ICMP_ECHOREPLY) continue;
    const auto sequence = static_cast<std::uint16_t>(buffer[at + 6] << 8 | buffer[at + 7]);
    const auto identifier = static_cast<std::uint16_t>(buffer[at + 4] << 8 | buffer[at + 5]);
    if (sequence != sequence_ || (raw_ && identifier != identifier_)) continue;
    const auto elapsed = std::chrono::steady_clock::now() - sentAt_;
    Finish(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    return true;
  }
  // Tested only once the queue is drained, so a reply already waiting counts even if this poll
  // comes later than kWait.
  if (std::chrono::steady_clock::now() - sentAt_ >= kWait) Finish(-1);
  return done_;
}

}  // namespace vq
