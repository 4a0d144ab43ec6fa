#pragma once
// Splits a packet into its messages, [u8 id][u16 length][payload], checking each
// length against what is left of the packet. Every receiver reads packets through it.
#include <cstdint>
#include <span>

#include "platform/net/NetReader.hpp"

namespace vq {

class MessageSplitter {
 public:
  explicit MessageSplitter(std::span<const std::uint8_t> packet) : framing_(packet) {}

  struct Message {
    std::uint8_t id = 0;
    std::span<const std::uint8_t> payload;
  };
  // The next whole message; false at the end of the packet or at a message cut short
  // (then cutShort() is true and the rest of the packet is not read).
  bool Next(Message& message);
  bool cutShort() const { return cutShort_; }

 private:
  NetReader framing_;
  bool cutShort_ = false;
};

}  // namespace vq
