#pragma once
// Writes 8-bit RGBA images as PNG files (zlib-compressed, no filtering).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vq {

class PngWriter {
 public:
  // `rgba` holds width × height × 4 bytes, top row first. False (logged) when the
  // sizes disagree or the file cannot be written.
  static bool Write(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);
  // The same PNG as bytes in memory; empty on bad sizes.
  static std::vector<std::uint8_t> Encode(int width, int height, std::span<const std::uint8_t> rgba);
};

}  // namespace vq
