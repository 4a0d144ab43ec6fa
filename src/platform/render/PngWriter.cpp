/*
 * Turns a tightly packed RGBA buffer into a PNG stream, in memory or on disk. Encode checks the
 * sizes, puts a filter byte before each row, deflates the rows with zlib and wraps the result in
 * chunks; Write stores what Encode returns. Failures are logged and show up as an empty vector
 * from Encode and as false from Write.
 */
#include "PngWriter.hpp"

#include <spdlog/spdlog.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace vq {
namespace {

// PNG stores integers with the high byte first: 800 is 0x320 and becomes 00 00 03 20.
void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// The length field counts the data alone, while the CRC covers the type and the data. That is why
// typeStart is taken after the length is written and the CRC runs over size + 4 bytes.
void AppendChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  AppendBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(size + 4));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> PngWriter::Encode(int width, int height, std::span<const std::uint8_t> rgba) {
  // The factors are widened before multiplying, so the product is not formed in int. A 2x3 image
  // must bring exactly 24 bytes.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    spdlog::error("PNG encode: {}x{} image with {} bytes", width, height, rgba.size());
    return {};
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> raw;
  // Each row grows by its filter byte: a 2x3 image gives 3 rows of 9 bytes, 27 in all.
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    const std::uint8_t* row = rgba.data() + rowBytes * static_cast<std::size_t>(y);
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // This is the worst-case size. compress2 overwrites it with the real length, so IDAT must use
  // compressedSize and not compressed.size().
  uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> compressed(compressedSize);
  if (compress2(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    spdlog::error("PNG encode: compression failed");
    return {};
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  AppendChunk(png, "IHDR", header.data(), header.size());
  AppendChunk(png, "IDAT", compressed.data(), compressedSize);
  AppendChunk(png, "IEND", nullptr, 0);
  return png;
}

bool PngWriter::Write(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
  // Encoding comes before fopen, so a rejected image does not truncate a file already at that
  // path.
  const std::vector<std::uint8_t> png = Encode(width, height, rgba);
  if (png.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    spdlog::error("cannot write {}: {}", path, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose flushes buffered bytes, so a full disk may only show here. It runs after a short write
  // as well, to release the handle.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) spdlog::error("writing {} failed", path);
  return written && closed;
}

}  // namespace vq
