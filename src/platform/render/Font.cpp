/*
 * Decodes UTF-8 text, rasterises its characters on first use into a square one-byte-per-pixel
 * atlas, and measures text set in lines. A cache lookup either hits or renders the character,
 * reserves a spot in the atlas, copies its coverage there and marks the atlas dirty. Measuring
 * goes through the same cache, so it can add glyphs too. The GPU sees them only after an upload,
 * which therefore has to follow the lookups of a frame and needs a current OpenGL context.
 */
#include "platform/render/Font.hpp"

#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace vq {

// The index must be below text.size() on entry, and it moves on by at least one byte, so a loop
// over the text ends. The lead byte tells how many continuation bytes follow, each adding six
// bits: for C3 A9 the lead leaves 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& index) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(index);
  int extra = 0;
  std::uint32_t codepoint = 0;
  if (lead < 0x80) {
    ++index;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    codepoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    codepoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    codepoint = lead & 0x07;
  } else {
    ++index;
    return '?';
  }
  if (index + static_cast<std::size_t>(extra) >= text.size()) {  // cut short at the end
    index = text.size();
    return '?';
  }
  for (int i = 1; i <= extra; ++i) {
    const std::uint8_t next = byte(index + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh and a
      // good character after a broken one is not lost.
      ++index;
      return '?';
    }
    codepoint = (codepoint << 6) | (next & 0x3F);
  }
  index += static_cast<std::size_t>(extra) + 1;
  return codepoint > 0x10FFFF ? '?' : codepoint;
}

std::unique_ptr<Font> Font::Open(const std::string& path, int pixelSize) {
  TTF_Font* handle = TTF_OpenFont(path.c_str(), pixelSize);
  if (handle == nullptr) {
    spdlog::error("cannot open font {} at {} px: {}", path, pixelSize, TTF_GetError());
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->font_ = handle;
  font->pixelSize_ = pixelSize;
  font->lineSkip_ = TTF_FontLineSkip(handle);
  font->height_ = TTF_FontHeight(handle);
  font->atlasSide_ = pixelSize <= 16 ? 256 : pixelSize <= 32 ? 512 : pixelSize <= 64 ? 1024 : 2048;
  font->atlas_.assign(static_cast<std::size_t>(font->atlasSide_) * static_cast<std::size_t>(font->atlasSide_), 0);
  return font;
}

Font::~Font() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  if (font_ != nullptr) TTF_CloseFont(font_);
}

// Fills shelves from left to right; the tallest glyph of a shelf decides where the next one
// starts. With a side of 256, a cursor at x 240 and a width of 20, 240 + 20 + 1 passes 256, so the
// glyph opens a new shelf. The one-pixel gap keeps linear filtering from picking up a neighbour.
// On false, position is left unset.
bool Font::PlaceInAtlas(int width, int height, glm::ivec2& position) {
  constexpr int kPadding = 1;
  if (shelfCursor_.x + width + kPadding > atlasSide_) {
    shelfCursor_ = {kPadding, shelfCursor_.y + shelfHeight_ + kPadding};
    shelfHeight_ = 0;
  }
  if (width + 2 * kPadding > atlasSide_ || shelfCursor_.y + height + kPadding > atlasSide_) return false;
  position = shelfCursor_;
  shelfCursor_.x += width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

const Glyph& Font::GetGlyph(std::uint32_t codepoint) {
  const auto found = glyphs_.find(codepoint);
  if (found != glyphs_.end()) return found->second;

  Glyph glyph;
  // The question mark itself is exempt: the fallback asks for it, and in a font without one the
  // call would recurse without end.
  if (codepoint != '?' && TTF_GlyphIsProvided32(font_, codepoint) == 0) {
    glyph = GetGlyph('?');  // missing from the font: show a question mark
    return glyphs_.emplace(codepoint, glyph).first->second;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font_, codepoint, &minX, &maxX, &minY, &maxY, &advance) == 0) glyph.advance = advance;

  // Spaces and control characters keep their advance but take no atlas room.
  if (codepoint > ' ') {
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
    SDL_Surface* converted =
        rendered != nullptr ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (converted != nullptr && converted->w > 0 && converted->h > 0) {
      glm::ivec2 position;
      if (PlaceInAtlas(converted->w, converted->h, position)) {
        SDL_LockSurface(converted);
        for (int y = 0; y < converted->h; ++y) {
          const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(converted->pixels) +
                                                                   static_cast<std::ptrdiff_t>(y) * converted->pitch);
          std::uint8_t* target =
              &atlas_[static_cast<std::size_t>(position.y + y) * static_cast<std::size_t>(atlasSide_) +
                      static_cast<std::size_t>(position.x)];
          // The glyph is rendered in white, so its shape is in the alpha alone, the top byte of an
          // ARGB8888 pixel.
          for (int x = 0; x < converted->w; ++x) target[x] = static_cast<std::uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(converted);
        glyph.atlasPosition = position;
        glyph.size = {converted->w, converted->h};
        atlasDirty_ = true;
      } else if (!atlasFullWarned_) {
        spdlog::warn("glyph atlas for {} px is full; further new characters are not drawn", pixelSize_);
        atlasFullWarned_ = true;
      }
    }
    if (converted != nullptr) SDL_FreeSurface(converted);
    if (rendered != nullptr) SDL_FreeSurface(rendered);
  }
  // A glyph that found no room is cached as well, so it is not rendered again at each use.
  return glyphs_.emplace(codepoint, glyph).first->second;
}

int Font::Kerning(std::uint32_t previous, std::uint32_t codepoint) const {
  if (previous == 0) return 0;
  return TTF_GetFontKerningSizeGlyphs32(font_, previous, codepoint);
}

// Kerning carries on from one run to the next, because previous is reset only at a line break. A
// text of a, b, line break, c gives two widths; a trailing line break adds a last width of 0, and
// empty input gives none.
void Font::MeasureLines(std::span<const TextRun> runs, std::vector<float>& lineWidths) {
  lineWidths.clear();
  float width = 0.0f;
  std::uint32_t previous = 0;
  bool any = false;
  for (const TextRun& run : runs) {
    std::size_t index = 0;
    while (index < run.text.size()) {
      any = true;
      const std::uint32_t codepoint = NextCodepoint(run.text, index);
      if (codepoint == '\n') {
        lineWidths.push_back(width);
        width = 0.0f;
        previous = 0;
        continue;
      }
      width += static_cast<float>(Kerning(previous, codepoint) + GetGlyph(codepoint).advance);
      previous = codepoint;
    }
  }
  if (any) lineWidths.push_back(width);
}

glm::vec2 Font::Measure(std::span<const TextRun> runs) {
  static thread_local std::vector<float> lineWidths;
  MeasureLines(runs, lineWidths);
  if (lineWidths.empty()) return {0.0f, 0.0f};
  const float widest = *std::max_element(lineWidths.begin(), lineWidths.end());
  // The line skip counts only between lines: three lines take two skips plus one font height.
  const float height =
      static_cast<float>(lineSkip_) * static_cast<float>(lineWidths.size() - 1) + static_cast<float>(height_);
  return {widest, height};
}

glm::vec2 Font::Measure(std::string_view text) {
  const TextRun run{std::string(text), glm::vec4(1.0f)};
  return Measure(std::span<const TextRun>(&run, 1));
}

// Creates the texture on the first call; later calls send the whole atlas again, and only if a
// glyph was added since. An unchanged atlas returns without binding anything, so callers must bind
// the texture themselves.
unsigned Font::UploadAtlas() {
  if (texture_ == 0) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSide_, atlasSide_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
    atlasDirty_ = false;
  } else if (atlasDirty_) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlasSide_, atlasSide_, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
    atlasDirty_ = false;
  }
  return texture_;
}

}  // namespace vq
