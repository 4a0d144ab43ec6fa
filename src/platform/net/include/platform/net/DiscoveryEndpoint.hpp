#pragma once
// The socket work of LAN discovery, apart from what the messages say. A device plays
// one role at a time:
//   - advertising: listens on the discovery port and answers each request that
//     carries the handshake number;
//   - searching: sends the request to every target address (the broadcast addresses
//     by default) at the repeat interval and hands over each answer that carries the
//     handshake number.
// Every datagram starts with the 64-bit handshake number (little-endian), then the
// message. Datagrams that are short, over-long or wrongly handshaked are ignored.
//
// The host answers only loopback, private and link-local senders, at most
// `answersPerSecond` per sender address: an answer is several times its request, so
// answering anyone would make the host an amplifier for forged traffic.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/UdpSocket.hpp"

namespace vq {

class Log;

struct DiscoverySettings {
  std::uint64_t handshake = 0x56514C414E444953ull;  // shared by every device of one build
  std::uint16_t port = 47777;
  float interval = 1.0f;  // seconds between two requests of a search
  std::vector<std::string> targets{"255.255.255.255", "127.255.255.255"};
  std::size_t maxDatagramBytes = 1024;
  int answersPerSecond = 10;  // per sender address
};

class DiscoveryEndpoint {
 public:
  explicit DiscoveryEndpoint(Log& log) : log_(log) {}

  DiscoverySettings settings;

  // Host: the message to answer a request with (after the handshake), or nothing.
  std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t> request,
                                                         const UdpEndpoint& from)>
      onRequest;
  // Searching device: an answer's message (after the handshake) and its sender.
  std::function<void(std::span<const std::uint8_t> response, const UdpEndpoint& from)> onResponse;

  // Starting a role ends the other one. False, with a log line, when the socket
  // cannot be opened.
  bool Advertise();
  bool StartSearching(std::vector<std::uint8_t> request);
  void Stop();
  bool advertising() const { return role_ == Role::Advertising; }
  bool searching() const { return role_ == Role::Searching; }

  // Takes what arrived and, while searching, sends the request when it is due.
  // `now`: seconds on a steady clock.
  void Poll(double now);

  // The message after the handshake, or nullopt for a datagram to ignore.
  static std::optional<std::span<const std::uint8_t>> Unwrap(std::span<const std::uint8_t> datagram,
                                                             std::uint64_t handshake, std::size_t maxBytes);
  static std::vector<std::uint8_t> Wrap(std::uint64_t handshake, std::span<const std::uint8_t> message);

 private:
  enum class Role { Idle, Advertising, Searching };
  void Receive(double now);
  void SendRequest();
  bool AllowAnswer(std::uint32_t address, double now);

  Log& log_;
  Role role_ = Role::Idle;
  UdpSocket socket_;
  std::vector<std::uint8_t> request_;
  double nextRequest_ = 0.0;
  struct Window {
    double start = 0.0;
    int answers = 0;
  };
  std::unordered_map<std::uint32_t, Window> answered_;
  std::vector<std::string> failedTargets_;  // reported once each
  std::vector<std::uint8_t> buffer_;
};

}  // namespace vq
