#pragma once
// One TrueType font at one pixel size (SDL2_ttf) with a glyph atlas. Glyphs are
// rasterised on first use into a single-channel atlas kept on the CPU; the GL
// texture is created and refreshed only by UploadAtlas(), so measuring works
// without a window.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/TextRun.hpp"

typedef struct _TTF_Font TTF_Font;

namespace vq {

struct Glyph {
  int advance = 0;
  // Where the rasterised glyph sits in the atlas, in texels; size 0 = nothing to draw.
  glm::ivec2 atlasPosition{0};
  glm::ivec2 size{0};
};

class Font {
 public:
  // Null (with a log line) when the file cannot be opened.
  static std::unique_ptr<Font> Open(const std::string& path, int pixelSize);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int LineHeight() const { return lineSkip_; }  // baseline to baseline
  int Height() const { return height_; }        // one line, top to bottom

  const Glyph& GetGlyph(std::uint32_t codepoint);
  int Kerning(std::uint32_t previous, std::uint32_t codepoint) const;

  // Width of each line and the whole block (widest line; line count × line height,
  // last line at full font height). Empty text measures 0 × 0.
  glm::vec2 Measure(std::span<const TextRun> runs);
  glm::vec2 Measure(std::string_view text);
  // Fills `lineWidths` (reused, not shrunk) with the width of each line.
  void MeasureLines(std::span<const TextRun> runs, std::vector<float>& lineWidths);

  // Sends new glyphs to the GL texture (creating it on first call); returns it.
  unsigned UploadAtlas();
  glm::ivec2 AtlasSize() const { return {atlasSide_, atlasSide_}; }

 private:
  Font() = default;
  bool PlaceInAtlas(int width, int height, glm::ivec2& position);

  TTF_Font* font_ = nullptr;
  int pixelSize_ = 0;
  int lineSkip_ = 0;
  int height_ = 0;
  std::unordered_map<std::uint32_t, Glyph> glyphs_;
  std::vector<std::uint8_t> atlas_;
  int atlasSide_ = 0;
  glm::ivec2 shelfCursor_{1, 1};
  int shelfHeight_ = 0;
  bool atlasFullWarned_ = false;
  bool atlasDirty_ = false;
  unsigned texture_ = 0;
};

// Decodes one UTF-8 code point at `index` and advances it; malformed bytes read as '?'.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& index);

}  // namespace vq
