#pragma once
// Fonts by pixel size, opened on first use from one TrueType file (DejaVu Sans by
// default). Holds SDL2_ttf's initialisation for as long as it lives.
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/render/Font.hpp"

namespace vq {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontLibrary {
 public:
  explicit FontLibrary(std::string path = kDefaultFontPath);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  bool Available() const { return ttfReady_; }
  // Null when the font cannot be opened. Sizes are clamped to 4..256 pixels.
  Font* Get(int pixelSize);
  // Size in pixels of the text at that font size; 0 × 0 without a font.
  glm::vec2 Measure(std::span<const TextRun> runs, int pixelSize);

 private:
  std::string path_;
  bool ttfReady_ = false;
  bool openFailed_ = false;
  std::map<int, std::unique_ptr<Font>> fonts_;
};

}  // namespace vq
