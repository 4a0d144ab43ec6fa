#pragma once
// Reads back what was drawn into the current framebuffer (call after Renderer::Render,
// before swapping buffers) and saves it as a PNG.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace vq {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, 4 bytes per pixel

  // Pixel at (x, y) with y counted from the bottom, as screen points are.
  glm::u8vec4 PixelFromBottom(int x, int y) const;
};

class Screenshot {
 public:
  static Image Capture(glm::ivec2 size);
  // Writes the image as an 8-bit RGBA PNG (through libpng). False, with a line in the
  // log, when the image's sizes disagree or the file cannot be written.
  static bool SavePng(const Image& image, const std::string& path);
};

}  // namespace vq
