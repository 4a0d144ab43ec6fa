/*
 * Runs one UDP socket in one of two roles: answering requests on the configured port, or sending a
 * request to the configured targets and handing on the responses. Datagrams both ways start with a
 * handshake number, and received ones without the expected number are dropped silently. Nothing
 * moves until Poll, which reads what has arrived and then sends a request if one is due. Starting
 * either role ends the previous one, and a failed open leaves the endpoint idle.
 */
#include "platform/net/DiscoveryEndpoint.hpp"

#include <algorithm>

#include "platform/runtime/Log.hpp"

namespace vq {

namespace {
constexpr std::size_t kHandshakeBytes = 8;
constexpr int kDatagramsPerPoll = 64;  // a flood waits for the next frame
constexpr std::size_t kMostTrackedSenders = 1024;
}  // namespace

std::optional<std::span<const std::uint8_t>> DiscoveryEndpoint::Unwrap(std::span<const std::uint8_t> datagram,
                                                                       std::uint64_t handshake, std::size_t maxBytes) {
  // A datagram of exactly 8 bytes, a handshake with no message, is refused too.
  if (datagram.size() <= kHandshakeBytes || datagram.size() > maxBytes) return std::nullopt;
  std::uint64_t received = 0;
  // Lowest byte first whatever the machine's byte order, matching Wrap: bytes 01 02 and six zeros
  // read as 0x0201.
  for (std::size_t i = 0; i < kHandshakeBytes; ++i) received |= std::uint64_t{datagram[i]} << (8 * i);
  if (received != handshake) return std::nullopt;
  // A view into the caller's buffer, not a copy, so it lasts only until that buffer is reused.
  return datagram.subspan(kHandshakeBytes);
}

std::vector<std::uint8_t> DiscoveryEndpoint::Wrap(std::uint64_t handshake, std::span<const std::uint8_t> message) {
  // Byte by byte: GCC 12 at -O3 sees a false overflow in a range insert here.
  std::vector<std::uint8_t> datagram;
  datagram.reserve(kHandshakeBytes + message.size());
  for (std::size_t i = 0; i < kHandshakeBytes; ++i) datagram.push_back(static_cast<std::uint8_t>(handshake >> (8 * i)));
  for (const std::uint8_t byte : message) datagram.push_back(byte);
  return datagram;
}

bool DiscoveryEndpoint::Advertise() {
  Stop();
  std::string error;
  if (!socket_.Open(settings.port, false, error)) {
    log_.Warning("discovery: cannot listen on UDP port {}: {}", settings.port, error);
    return false;
  }
  role_ = Role::Advertising;
  return true;
}

bool DiscoveryEndpoint::StartSearching(std::vector<std::uint8_t> request) {
  Stop();
  std::string error;
  if (!socket_.Open(0, true, error)) {
    log_.Warning("discovery: cannot open a UDP socket to search: {}", error);
    return false;
  }
  // Wrapped once and resent unchanged, so a handshake changed later reaches requests only at the
  // next StartSearching.
  request_ = Wrap(settings.handshake, request);
  role_ = Role::Searching;
  nextRequest_ = 0.0;  // the first request goes at the next poll
  return true;
}

void DiscoveryEndpoint::Stop() {
  socket_.Close();
  role_ = Role::Idle;
  answered_.clear();
}

void DiscoveryEndpoint::Poll(double now) {
  if (role_ == Role::Idle) return;
  Receive(now);
  if (role_ == Role::Searching && now >= nextRequest_) {
    SendRequest();
    // Counted from this poll, so a long stall brings one request, not a burst of missed ones.
    nextRequest_ = now + settings.interval;
  }
}

void DiscoveryEndpoint::SendRequest() {
  for (const std::string& target : settings.targets) {
    const auto address = ParseIpv4(target);
    if (!address) {
      // The list only silences repeated warnings; a listed target is still tried on every request.
      if (std::find(failedTargets_.begin(), failedTargets_.end(), target) == failedTargets_.end()) {
        log_.Warning("discovery: \"{}\" is not an IPv4 address; skipped", target);
        failedTargets_.push_back(target);
      }
      continue;
    }
    std::string error;
    if (!socket_.SendTo({*address, settings.port}, request_, error) &&
        std::find(failedTargets_.begin(), failedTargets_.end(), target) == failedTargets_.end()) {
      log_.Warning("discovery: cannot send to {}: {}", target, error);
      failedTargets_.push_back(target);
    }
  }
}

void DiscoveryEndpoint::Receive(double now) {
  // One byte more than the limit, so an over-long datagram shows as such.
  buffer_.resize(settings.maxDatagramBytes + 1);
  for (int i = 0; i < kDatagramsPerPoll && socket_.isOpen(); ++i) {
    UdpEndpoint from;
    const auto size = socket_.Receive(buffer_, from);
    if (!size) return;
    if (*size > settings.maxDatagramBytes) continue;
    const auto message =
        Unwrap(std::span<const std::uint8_t>(buffer_.data(), *size), settings.handshake, settings.maxDatagramBytes);
    if (!message) continue;
    if (role_ == Role::Searching) {
      if (onResponse) onResponse(*message, from);
      continue;
    }
    // The address test comes first so that outside senders take no entry in answered_. A request
    // counts against its sender's limit even when onRequest gives no answer.
    if (!IsLocalNetworkAddress(from.address) || !AllowAnswer(from.address, now) || !onRequest) continue;
    const auto answer = onRequest(*message, from);
    if (!answer) continue;
    std::string error;
    if (!socket_.SendTo(from, Wrap(settings.handshake, *answer), error))
      log_.Warning("discovery: cannot answer {}: {}", from.ToString(), error);
  }
}

bool DiscoveryEndpoint::AllowAnswer(std::uint32_t address, double now) {
  // Only windows already over are erased, so no sender regains answers early.
  if (answered_.size() > kMostTrackedSenders)
    std::erase_if(answered_, [now](const auto& entry) { return now - entry.second.start >= 1.0; });
  Window& window = answered_[address];
  // With a limit of 5 and a window begun at 10.0, a sixth request at 10.9 is refused and one at
  // 11.0 opens a new window.
  if (now - window.start >= 1.0) window = {now, 0};
  if (window.answers >= settings.answersPerSecond) return false;
  ++window.answers;
  return true;
}

}  // namespace vq
