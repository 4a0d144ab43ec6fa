// png_probe FILE CX CY HALF: reads a screenshot the game wrote (8-bit RGBA, no
// filter, as vq::PngWriter writes them) and prints its size and how many pixels of
// the vehicle body's orange lie in the square of half-size HALF around (CX, CY),
// pixels from the bottom-left, so the end-to-end scripts can check what was drawn.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t ReadBigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

int Fail(const char* why) {
  std::fprintf(stderr, "png_probe: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: png_probe FILE CX CY HALF");
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 33 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G') return Fail("not a PNG");
  std::uint32_t width = 0, height = 0;
  std::vector<unsigned char> compressed;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = ReadBigEndian(file, at);
    const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    if (at + 12 + length > file.size()) return Fail("a chunk runs past the end");
    const std::size_t data = at + 8;
    if (type == "IHDR") {
      width = ReadBigEndian(file, data);
      height = ReadBigEndian(file, data + 4);
      if (file[data + 8] != 8 || file[data + 9] != 6 || file[data + 12] != 0) return Fail("not 8-bit RGBA");
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), file.begin() + static_cast<long>(data),
                        file.begin() + static_cast<long>(data + length));
    }
    at += 12 + length;
  }
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return Fail("no sensible size");
  const std::size_t stride = 1 + 4 * std::size_t{width};
  std::vector<unsigned char> raw(stride * height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size())
    return Fail("the image data does not inflate to its size");
  const long cx = std::atol(argv[2]), cy = std::atol(argv[3]), half = std::atol(argv[4]);
  long orange = 0;
  for (long y = cy - half; y < cy + half; ++y)
    for (long x = cx - half; x < cx + half; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<long>(width) || y >= static_cast<long>(height)) continue;
      const std::size_t row = static_cast<std::size_t>(static_cast<long>(height) - 1 - y);  // rows run top down
      if (raw[row * stride] != 0) return Fail("a filtered row: not written by the game");
      const unsigned char* p = &raw[row * stride + 1 + 4 * static_cast<std::size_t>(x)];
      if (p[0] > 150 && p[1] > 50 && p[1] < 140 && p[2] < 80) ++orange;
    }
  std::printf("%ux%u orange=%ld\n", width, height, orange);
  return 0;
}
