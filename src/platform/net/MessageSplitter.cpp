/*
 * Cuts a packet into messages whose payloads point into the packet's own bytes, so those must
 * outlive them.
 */
#include "MessageSplitter.hpp"

namespace vq {

bool MessageSplitter::Next(Message& message) {
  if (cutShort_ || framing_.remaining() == 0) return false;
  std::uint16_t length = 0;
  if (!framing_.ReadUInt8(message.id) || !framing_.ReadUInt16(length) || !framing_.ReadBlock(length, message.payload)) {
    cutShort_ = true;
    return false;
  }
  return true;
}

}  // namespace vq
