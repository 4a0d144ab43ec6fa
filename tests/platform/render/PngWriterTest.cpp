/*
 * Checks the PNG encoder by taking its output apart with zlib rather than with the project's own
 * code. The first test walks the chunks, recomputes their checksums, inflates the gathered pixel
 * data and compares it with the input rows. The second gives bad sizes and a bad path, which must
 * be answered with an empty result or false.
 */
#include "PngWriter.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace vq {
namespace {

// PNG stores numbers with the highest byte first. The bytes are widened to unsigned before
// shifting, so a high byte of 128 or more cannot run into a sign bit.
std::uint32_t ReadBigEndian(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

TEST(PngWriterTest, EncodedChunksCarryTheHeaderAndThePixelsWithValidChecksums) {
  const int width = 3;
  const int height = 2;
  std::vector<std::uint8_t> rgba(width * height * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> png = PngWriter::Encode(width, height, rgba);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

  std::vector<std::uint8_t> idat;
  std::size_t at = 8;
  bool sawHeader = false, sawEnd = false;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes at
  // least. The length counts the data alone, while the checksum covers type and data, hence length
  // + 4 below.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = ReadBigEndian(&png[at]);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const uLong crc = crc32(0L, &png[at + 4], length + 4);
    EXPECT_EQ(ReadBigEndian(&png[at + 8 + length]), crc) << type;
    if (type == "IHDR") {
      sawHeader = true;
      EXPECT_EQ(ReadBigEndian(&png[at + 8]), 3u);
      EXPECT_EQ(ReadBigEndian(&png[at + 12]), 2u);
    }
    // Pixel data may be spread over several chunks that form one zlib stream, so it is joined
    // before inflating.
    if (type == "IDAT") idat.insert(idat.end(), &png[at + 8], &png[at + 8 + length]);
    if (type == "IEND") sawEnd = true;
    at += 12 + length;
  }
  EXPECT_TRUE(sawHeader);
  EXPECT_TRUE(sawEnd);
  // Each row has one filter byte in front of its pixels: (3 * 4 + 1) * 2 = 26 bytes.
  std::vector<std::uint8_t> raw((width * 4 + 1) * height);
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(raw[y * (width * 4 + 1)], 0);  // no filter
    EXPECT_EQ(std::memcmp(&raw[y * (width * 4 + 1) + 1], &rgba[y * width * 4], width * 4), 0);
  }
}

TEST(PngWriterTest, MismatchedSizesAndUnwritablePathsFailCleanly) {
  const std::vector<std::uint8_t> tooShort(10);
  // Four by four pixels need 64 bytes, and 10 are given.
  EXPECT_TRUE(PngWriter::Encode(4, 4, tooShort).empty());
  EXPECT_TRUE(PngWriter::Encode(0, 4, {}).empty());
  const std::vector<std::uint8_t> pixel(4, 255);
  EXPECT_FALSE(PngWriter::Write("/nonexistent-folder/shot.png", 1, 1, pixel));
}

}  // namespace
}  // namespace vq
