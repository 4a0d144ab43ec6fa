#include "platform/net/PacketCompression.hpp"

#include <zlib.h>

#include <array>

namespace vq {

namespace {

// A sync flush ends every packet with the same four bytes; they are left off the wire
// and put back before inflating.
constexpr std::array<std::uint8_t, 4> kFlushTail = {0x00, 0x00, 0xff, 0xff};
// A raw stream (no zlib header or checksum: the channel already checks its data) with
// an 8 KB window: the last few sends of a connection, where the same objects' last
// updates are (and small enough that a host full of connections stays small).
constexpr int kWindowBits = -13;
constexpr int kMemoryLevel = 7;
// The packets are small: a thorough search costs little next to the frame.
constexpr int kLevel = 6;

}  // namespace

struct PacketCompressor::Stream {
  z_stream z{};
  bool ok = false;
  Stream() { ok = deflateInit2(&z, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Stream() {
    if (ok) deflateEnd(&z);
  }
};

PacketCompressor::PacketCompressor() : stream_(std::make_unique<Stream>()) {}
PacketCompressor::~PacketCompressor() = default;

bool PacketCompressor::Compress(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!stream_->ok) return false;
  // An empty packet stays empty and leaves the stream alone: zlib flushes nothing for
  // it, so the decompressor's flush tail would be the only bytes, and out of step.
  if (packet.empty()) return true;
  z_stream& z = stream_->z;
  z.next_in = const_cast<Bytef*>(packet.data());
  z.avail_in = static_cast<uInt>(packet.size());
  out.resize(deflateBound(&z, static_cast<uLong>(packet.size())) + 16);
  std::size_t written = 0;
  for (;;) {
    z.next_out = out.data() + written;
    z.avail_out = static_cast<uInt>(out.size() - written);
    const int r = deflate(&z, Z_SYNC_FLUSH);
    written = out.size() - z.avail_out;
    if (r != Z_OK && r != Z_BUF_ERROR) {
      stream_->ok = false;
      return false;
    }
    // Done once all input is taken and the flush fitted (room left over).
    if (z.avail_in == 0 && z.avail_out > 0) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  if (out.size() >= kFlushTail.size() && std::equal(kFlushTail.begin(), kFlushTail.end(), out.end() - 4))
    out.resize(out.size() - kFlushTail.size());
  return true;
}

struct PacketDecompressor::Stream {
  z_stream z{};
  bool ok = false;
  std::vector<std::uint8_t> input;
  Stream() { ok = inflateInit2(&z, kWindowBits) == Z_OK; }
  ~Stream() {
    if (ok) inflateEnd(&z);
  }
};

PacketDecompressor::PacketDecompressor() : stream_(std::make_unique<Stream>()) {}
PacketDecompressor::~PacketDecompressor() = default;

bool PacketDecompressor::Decompress(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
                                    std::size_t maxBytes) {
  out.clear();
  if (failed_ || !stream_->ok) {
    failed_ = true;
    return false;
  }
  if (compressed.empty()) return true;  // an empty packet, as the compressor sends it
  std::vector<std::uint8_t>& input = stream_->input;
  input.assign(compressed.begin(), compressed.end());
  input.insert(input.end(), kFlushTail.begin(), kFlushTail.end());
  z_stream& z = stream_->z;
  z.next_in = input.data();
  z.avail_in = static_cast<uInt>(input.size());
  // One byte of room past the limit tells a packet of exactly the limit from a longer one.
  const std::size_t room = maxBytes + 1;
  out.resize(std::min(room, std::max<std::size_t>(256, compressed.size() * 4)));
  std::size_t written = 0;
  for (;;) {
    z.next_out = out.data() + written;
    z.avail_out = static_cast<uInt>(out.size() - written);
    const int r = inflate(&z, Z_SYNC_FLUSH);
    written = out.size() - z.avail_out;
    // The end of a stream never comes on a connection, nor a dictionary request.
    if (r != Z_OK && r != Z_BUF_ERROR) break;
    if (written > maxBytes) break;  // would grow past the limit
    if (z.avail_in == 0 && z.avail_out > 0) {
      out.resize(written);
      return true;
    }
    if (r == Z_BUF_ERROR && z.avail_out > 0) break;  // no progress with room left: cut short
    out.resize(std::min(room, out.size() * 2));
  }
  failed_ = true;
  out.clear();
  return false;
}

}  // namespace vq
