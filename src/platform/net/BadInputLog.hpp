#pragma once
// Where messages dropped as bad input are counted and reported, with a budget per
// sending connection: warnings are rate-limited (the next written line says how many
// were left out), and a connection whose malformed messages keep coming faster than
// they fade is marked for disconnection. One more budget covers every line together,
// so an attacker who reconnects over and over cannot flood the log either. Honest
// peers never get near any of the limits.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LogBudget.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/Clock.hpp"
#include "platform/runtime/Log.hpp"

namespace vq {

// Names a message's sender in log lines: "connection 3", "the host" for kNoConnection,
// "the host's own player" for kLocalConnection.
struct Sender {
  ConnectionId id = kNoConnection;
};

class BadInputLog {
 public:
  // Warnings: a burst of this many per connection, then this many a second.
  static constexpr double kLineBurst = 20.0;
  static constexpr double kLinesPerSecond = 2.0;
  // Strikes: each malformed message adds one, this many fade each second; past the
  // limit the connection is cut.
  static constexpr double kStrikeLimit = 100.0;
  static constexpr double kStrikesFadingPerSecond = 5.0;
  // Every line about bad input together.
  static constexpr double kAllLinesBurst = 40.0;
  static constexpr double kAllLinesPerSecond = 5.0;

  BadInputLog(Log& log, const Clock& clock, std::uint64_t& droppedCount)
      : log_(log), clock_(clock), droppedCount_(droppedCount) {}

  // `from`: the connection that sent the message (kNoConnection: the host).
  template <class... A>
  void Drop(ConnectionId from, fmt::format_string<A...> format, A&&... args) {
    Source& source = Strike(from);
    if (!Allowed(source.lines)) return;
    Write(source.lines, LogLevel::Warning, "Dropped " + fmt::format(format, std::forward<A>(args)...));
  }
  // A malformed message reported some other way (as an error naming the call).
  template <class... A>
  void DropAsError(ConnectionId from, fmt::format_string<A...> format, A&&... args) {
    Source& source = Strike(from);
    if (!Allowed(source.lines)) return;
    Write(source.lines, LogLevel::Error, fmt::format(format, std::forward<A>(args)...));
  }
  // A well-formed command refused by its handler as one no honest device sends: a
  // strike and a line, as for a malformed message, but the rest of its packet is read.
  template <class... A>
  void Reject(ConnectionId from, fmt::format_string<A...> format, A&&... args) {
    const bool wasMarked = marked_;
    Source& source = Strike(from);
    marked_ = wasMarked;
    if (!Allowed(source.lines)) return;
    Write(source.lines, LogLevel::Warning, "Refused " + fmt::format(format, std::forward<A>(args)...));
  }
  // A message refused without being malformed (over a per-frame bound): counted, and
  // reported within the connection's line budget, but no strike.
  template <class... A>
  void Refuse(ConnectionId from, std::uint64_t messages, fmt::format_string<A...> format, A&&... args) {
    droppedCount_ += messages;
    Source& source = SourceOf(from);
    if (!Allowed(source.lines)) return;
    Write(source.lines, LogLevel::Warning, "Dropped " + fmt::format(format, std::forward<A>(args)...));
  }

  // A warning about a connection rather than a message (a half-open connection dropped,
  // a joiner that never got ready, a connection cut off): one shared budget.
  template <class... A>
  void Notice(fmt::format_string<A...> format, A&&... args) {
    if (!Allowed(notices_)) return;
    Write(notices_, LogLevel::Warning, fmt::format(format, std::forward<A>(args)...));
  }

  // Set by every drop since the last Unmark(): the receive loop stops reading a packet
  // after its first malformed message.
  bool marked() const { return marked_; }
  void Unmark() { marked_ = false; }

  // The connection's malformed messages are past the limit.
  bool OverLimit(ConnectionId from) const;
  void Forget(ConnectionId from);
  void ForgetAll() { sources_.clear(); }

 private:
  struct Source {
    ConnectionId id = kNoConnection;
    LogBudget lines{kLineBurst, kLinesPerSecond};
    double strikes = 0.0;
    double lastStrike = 0.0;
  };

  Source& SourceOf(ConnectionId from);
  Source& Strike(ConnectionId from);
  bool Allowed(LogBudget& own);
  void Write(LogBudget& own, LogLevel level, std::string line);

  Log& log_;
  const Clock& clock_;
  std::uint64_t& droppedCount_;
  std::vector<Source> sources_;  // a few connections: searched in order
  LogBudget notices_{kLineBurst, kLinesPerSecond};
  LogBudget all_{kAllLinesBurst, kAllLinesPerSecond};
  bool marked_ = false;
};

}  // namespace vq

template <>
struct fmt::formatter<vq::Sender> : fmt::formatter<std::string_view> {
  auto format(vq::Sender sender, format_context& context) const {
    if (sender.id == vq::kNoConnection) return fmt::format_to(context.out(), "the host");
    if (sender.id == vq::kLocalConnection) return fmt::format_to(context.out(), "the host's own player");
    return fmt::format_to(context.out(), "connection {}", sender.id);
  }
};
