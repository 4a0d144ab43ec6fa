// png_probe FILE CX CY HALF: reads a screenshot the game wrote (through libpng) and
// prints its size and how many pixels of the vehicle body's orange lie in the square
// of half-size HALF around (CX, CY), pixels from the bottom-left, so the end-to-end
// scripts can check what was drawn.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int Fail(const char* why) {
  std::fprintf(stderr, "png_probe: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: png_probe FILE CX CY HALF");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, argv[1]) == 0) return Fail(png.message);
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    return Fail("no sensible size");
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) return Fail(png.message);
  const long width = static_cast<long>(png.width), height = static_cast<long>(png.height);
  const long cx = std::atol(argv[2]), cy = std::atol(argv[3]), half = std::atol(argv[4]);
  long orange = 0;
  for (long y = cy - half; y < cy + half; ++y)
    for (long x = cx - half; x < cx + half; ++x) {
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      const long row = height - 1 - y;  // rows run top down
      const unsigned char* p = &rgba[static_cast<std::size_t>((row * width + x) * 4)];
      if (p[0] > 150 && p[1] > 50 && p[1] < 140 && p[2] < 80) ++orange;
    }
  std::printf("%ldx%ld orange=%ld\n", width, height, orange);
  return 0;
}
