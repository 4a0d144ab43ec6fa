#pragma once
// Zstandard over one connection's reliable, ordered packets: each packet is
// compressed with the packets before it on the same connection as its dictionary, so
// the message headers, network ids and call ids that repeat every frame cost a few
// bits. It works under the message framing: packets go in and come out byte for byte,
// whatever messages they hold. One compressor per sending side and one decompressor
// per receiving side of a connection; they stay in step only while every packet
// arrives once and in order, which the channel guarantees.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vq {

class PacketCompressor {
 public:
  PacketCompressor();
  ~PacketCompressor();
  PacketCompressor(const PacketCompressor&) = delete;
  PacketCompressor& operator=(const PacketCompressor&) = delete;

  // Replaces `out` with the compressed packet. False (and the compressor unusable)
  // only when the library fails, which is out of memory.
  bool Compress(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& out);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

class PacketDecompressor {
 public:
  PacketDecompressor();
  ~PacketDecompressor();
  PacketDecompressor(const PacketDecompressor&) = delete;
  PacketDecompressor& operator=(const PacketDecompressor&) = delete;

  // Replaces `out` with the packet. False for bytes that are not our compressed
  // stream, or that would grow past `maxBytes`; the first failure sticks, since the
  // stream cannot be read past it (the connection is to be closed).
  bool Decompress(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out, std::size_t maxBytes);
  bool failed() const { return failed_; }

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  bool failed_ = false;
};

}  // namespace vq
