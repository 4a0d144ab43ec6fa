// Fuzzes the compressed packet stream of a connection. The input is a run of packets,
// each a length byte and that many bytes. They go, as they stand, into a decompressor,
// as a hostile peer's would: nothing it hands out may be longer than its limit, and
// once it refuses it refuses for good. The same packets also go through a compressor
// and a fresh decompressor, which must give each one back byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/net/PacketCompression.hpp"

namespace {

constexpr std::size_t kLimit = 1024;

std::vector<std::span<const std::uint8_t>> Packets(const std::uint8_t* data, std::size_t size) {
  std::vector<std::span<const std::uint8_t>> packets;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t length = data[at++];
    const std::size_t take = length < size - at ? length : size - at;
    packets.emplace_back(data + at, take);
    at += take;
  }
  return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto packets = Packets(data, size);
  std::vector<std::uint8_t> out;

  vq::PacketDecompressor hostile;
  bool refused = false;
  for (const auto& packet : packets) {
    const bool read = hostile.Decompress(packet, out, kLimit);
    if (read && out.size() > kLimit) std::abort();  // more than the limit handed out
    if (refused && read) std::abort();              // read on past a refusal
    refused = refused || !read;
  }

  vq::PacketCompressor compressor;
  vq::PacketDecompressor decompressor;
  std::vector<std::uint8_t> compressed;
  for (const auto& packet : packets) {
    if (!compressor.Compress(packet, compressed)) std::abort();
    if (!decompressor.Decompress(compressed, out, kLimit)) std::abort();
    if (out.size() != packet.size() || !std::equal(out.begin(), out.end(), packet.begin())) std::abort();
  }
  return 0;
}
