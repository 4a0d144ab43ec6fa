#pragma once
// Where messages dropped as bad input are counted and reported: one warning per
// dropped message naming the reason and the sender.
#include <fmt/format.h>

#include <cstdint>
#include <utility>

#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/Log.hpp"

namespace vq {

// Names a message's sender in log lines: "connection 3", or "the host" for kNoConnection.
struct Sender {
  ConnectionId id = kNoConnection;
};

class BadInputLog {
 public:
  BadInputLog(Log& log, std::uint64_t& droppedCount) : log_(log), droppedCount_(droppedCount) {}

  // A dropped message already reported some other way.
  void Count() { ++droppedCount_; }

  // `from`: the connection that sent the message (kNoConnection: the host).
  template <class... A>
  void Drop(ConnectionId from, fmt::format_string<A...> format, A&&... args) {
    (void)from;
    ++droppedCount_;
    log_.Warning(format, std::forward<A>(args)...);
  }

 private:
  Log& log_;
  std::uint64_t& droppedCount_;
};

}  // namespace vq

template <>
struct fmt::formatter<vq::Sender> : fmt::formatter<std::string_view> {
  auto format(vq::Sender sender, format_context& context) const {
    if (sender.id == vq::kNoConnection) return fmt::format_to(context.out(), "the host");
    return fmt::format_to(context.out(), "connection {}", sender.id);
  }
};
