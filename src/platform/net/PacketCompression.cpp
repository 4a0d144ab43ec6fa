#include "platform/net/PacketCompression.hpp"

// For the literals' mode, an experimental setting (a library that does not know it
// compresses as before).
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>

namespace vq {

namespace {

// One Zstandard frame per connection and direction, never ended: each packet is a
// flush of it, so the receiver can read every packet whole, and later packets find
// their matches in the earlier ones. A 16 KB window holds two or more of the slowest
// syncs (every object's last pose or state is in it, so little of a new one is news),
// and it bounds what a peer's stream can make the receiver keep. The tables behind
// the matching are sized to the window, so a connection costs about 0.3 MB both ways
// (the host holds one of each per connection, not-ready joiners included).
constexpr int kWindowLog = 14;
constexpr int kHashLog = 12;
constexpr int kChainLog = 13;
// Lazy matching finds the repeats that a fast search misses. Measured on a match's
// packets (a hundred enemies, the host's sends to three clients): a search of four
// candidates a position for matches of four bytes or more finds as much as sixteen
// candidates for five bytes or more (0.4 % fewer bytes) at 20 % less time, and coding
// the literals with Huffman tables saves 0.02 % (they are mostly the bits of floats)
// for another 13 % of the time, so they go as they are.
constexpr int kLevel = 9;
constexpr ZSTD_strategy kStrategy = ZSTD_lazy2;
constexpr int kSearchLog = 2;
constexpr int kMinMatch = 4;

}  // namespace

struct PacketCompressor::Stream {
  ZSTD_CCtx* z = ZSTD_createCCtx();
  bool ok = false;
  Stream() {
    auto set = [this](ZSTD_cParameter p, int value) { return !ZSTD_isError(ZSTD_CCtx_setParameter(z, p, value)); };
    ok = z && set(ZSTD_c_compressionLevel, kLevel) && set(ZSTD_c_windowLog, kWindowLog) &&
         set(ZSTD_c_hashLog, kHashLog) && set(ZSTD_c_chainLog, kChainLog) && set(ZSTD_c_strategy, kStrategy) &&
         set(ZSTD_c_searchLog, kSearchLog) && set(ZSTD_c_minMatch, kMinMatch) &&
         // The frame never ends, so it has no size; the channel already checks its data.
         set(ZSTD_c_contentSizeFlag, 0) && set(ZSTD_c_checksumFlag, 0);
    // Any decoder reads raw literals; without the setting they are coded as before.
    if (ok) set(ZSTD_c_literalCompressionMode, ZSTD_ps_disable);
  }
  ~Stream() { ZSTD_freeCCtx(z); }
};

PacketCompressor::PacketCompressor() : stream_(std::make_unique<Stream>()) {}
PacketCompressor::~PacketCompressor() = default;

bool PacketCompressor::Compress(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!stream_->ok) return false;
  // An empty packet stays empty and leaves the stream alone, as the decompressor
  // expects.
  if (packet.empty()) return true;
  ZSTD_inBuffer in{packet.data(), packet.size(), 0};
  out.resize(ZSTD_compressBound(packet.size()) + 32);
  ZSTD_outBuffer o{out.data(), out.size(), 0};
  for (;;) {
    const std::size_t left = ZSTD_compressStream2(stream_->z, &o, &in, ZSTD_e_flush);
    if (ZSTD_isError(left)) {
      stream_->ok = false;
      out.clear();
      return false;
    }
    if (left == 0) break;  // all of the packet is in the output
    out.resize(out.size() * 2);
    o.dst = out.data();
    o.size = out.size();
  }
  out.resize(o.pos);
  return true;
}

struct PacketDecompressor::Stream {
  ZSTD_DCtx* z = ZSTD_createDCtx();
  bool ok = false;
  Stream() {
    // A stream that asks for a larger window than ours is not ours: refused, rather
    // than letting a peer make us hold more.
    ok = z && !ZSTD_isError(ZSTD_DCtx_setParameter(z, ZSTD_d_windowLogMax, kWindowLog));
  }
  ~Stream() { ZSTD_freeDCtx(z); }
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
  ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
  // One byte of room past the limit tells a packet of exactly the limit from a longer one.
  const std::size_t room = maxBytes + 1;
  // All of a reused buffer's room from the start: a buffer that held a packet this
  // large before needs no new memory.
  out.resize(std::min(room, std::max({std::size_t{256}, compressed.size() * 4, out.capacity()})));
  ZSTD_outBuffer o{out.data(), out.size(), 0};
  for (;;) {
    const std::size_t hint = ZSTD_decompressStream(stream_->z, &o, &in);
    // An error, or the end of the frame: a connection's frame never ends.
    if (ZSTD_isError(hint) || hint == 0) break;
    if (o.pos > maxBytes) break;  // would grow past the limit
    // Done once every byte is read and the decoder had room left: nothing is held back.
    if (in.pos == in.size && o.pos < o.size) {
      out.resize(o.pos);
      return true;
    }
    if (o.pos < o.size) continue;  // input left to read
    if (out.size() >= room) break;
    out.resize(std::min(room, out.size() * 2));
    o.dst = out.data();
    o.size = out.size();
  }
  failed_ = true;
  out.clear();
  return false;
}

}  // namespace vq
