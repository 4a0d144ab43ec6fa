// Screenshots go to disk through libpng; what libpng reads back is what was captured.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/render/Screenshot.hpp"
#include "support/TempFolder.hpp"

namespace vq {
namespace {

// The file as 8-bit RGBA pixels, top row first; empty when libpng cannot read it.
Image ReadPng(const std::string& path) {
  png_image png{};
  // libpng's simplified read API takes the struct zeroed with its version filled in, so this comes
  // before the first call.
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  // The header has been read by now, so the stored size is known; choosing the format here makes
  // libpng convert to 8-bit RGBA. PNG_IMAGE_SIZE depends on it, so it must be set before the
  // resize: 3 by 2 pixels then need 24 bytes.
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means tightly packed rows, top row first, which matches the layout of rgba.
  if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) return {};
  return image;
}

TEST(ScreenshotPng, TheFileHoldsTheImagesSizeAndEveryPixelTopRowFirst) {
  vqtest::TempFolder folder;
  Image image;
  image.width = 3;
  image.height = 2;
  // The 24 bytes run from 0 to 23 * 7 = 161 without wrapping, so no two are equal and a swapped
  // channel, pixel or row shows up in the comparison.
  for (int i = 0; i < image.width * image.height * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 7));
  const std::string path = (folder.path() / "shot.png").string();
  ASSERT_TRUE(Screenshot::SavePng(image, path));

  const Image back = ReadPng(path);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, image.rgba);
  EXPECT_EQ(back.PixelFromBottom(0, 1), image.PixelFromBottom(0, 1));
}

TEST(ScreenshotPng, MismatchedSizesAndUnwritablePathsFailAndWriteNothing) {
  vqtest::TempFolder folder;
  const std::string path = (folder.path() / "shot.png").string();
  Image tooShort;
  tooShort.width = 4;
  tooShort.height = 4;
  // A 4 by 4 image needs 64 bytes, so 10 contradict the stated size.
  tooShort.rgba.resize(10);
  EXPECT_FALSE(Screenshot::SavePng(tooShort, path));
  EXPECT_FALSE(Screenshot::SavePng(Image{}, path));
  EXPECT_FALSE(std::filesystem::exists(path));

  Image pixel;
  pixel.width = pixel.height = 1;
  // The pixel is complete and well formed, which leaves the missing folder as the reason for the
  // failure.
  pixel.rgba.assign(4, 255);
  EXPECT_FALSE(Screenshot::SavePng(pixel, (folder.path() / "no-such-folder" / "shot.png").string()));
}

}  // namespace
}  // namespace vq
