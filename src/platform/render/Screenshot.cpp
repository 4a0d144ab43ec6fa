/*
 * Reads the framebuffer into an Image and saves images as PNG files through libpng. Pixel rows are
 * stored top first, so Capture flips what OpenGL returns and PixelFromBottom flips the row index
 * back. Capture needs a current GL context.
 */
#include "platform/render/Screenshot.hpp"

#include <epoxy/gl.h>
#include <png.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

namespace vq {

glm::u8vec4 Image::PixelFromBottom(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
  // In a 4x3 image, (1, 0) is in stored row 2, so its index is (2 * 4 + 1) * 4 = 36.
  const std::size_t index =
      (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[index], rgba[index + 1], rgba[index + 2], rgba[index + 3]};
}

Image Screenshot::Capture(glm::ivec2 size) {
  Image image;
  if (size.x <= 0 || size.y <= 0) return image;
  image.width = size.x;
  image.height = size.y;
  const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(size.y));
  // Rows must be packed without padding to match rowBytes: an alignment of 8 would stretch a
  // 12-byte row to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.rgba.resize(bottomUp.size());
  for (int y = 0; y < size.y; ++y) {  // GL reads bottom row first; images store top first
    std::memcpy(&image.rgba[rowBytes * static_cast<std::size_t>(size.y - 1 - y)],
                &bottomUp[rowBytes * static_cast<std::size_t>(y)], rowBytes);
  }
  // The window's alpha is meaningless for a picture: make it opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool Screenshot::SavePng(const Image& image, const std::string& path) {
  // libpng receives a pointer without a length, so a short buffer would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    spdlog::error("cannot write {}: a {}x{} image with {} bytes", path, image.width, image.height, image.rgba.size());
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // The first 0 keeps the samples 8-bit, the second means tightly packed rows. A zero result
  // signals failure.
  if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0) {
    spdlog::error("cannot write {}: {}", path, png.message);
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace vq
