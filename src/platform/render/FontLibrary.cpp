/*
 * Opens one font file at each pixel size on demand and keeps the results, so repeated requests for
 * a size share one Font that the library owns.
 */
#include "platform/render/FontLibrary.hpp"

#include <SDL2/SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace vq {

FontLibrary::FontLibrary(std::string path) : path_(std::move(path)) {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) spdlog::error("SDL_ttf unavailable: {}; text will not be drawn", TTF_GetError());
}

FontLibrary::~FontLibrary() {
  // Fonts must be closed while SDL_ttf is still running, so they go before TTF_Quit.
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

Font* FontLibrary::Get(int pixelSize) {
  if (!ttfReady_ || openFailed_) return nullptr;
  // Sizes outside the range share the font at its border: 300 and 256 give the same entry.
  pixelSize = std::clamp(pixelSize, 4, 256);
  auto found = fonts_.find(pixelSize);
  if (found != fonts_.end()) return found->second.get();
  std::unique_ptr<Font> font = Font::Open(path_, pixelSize);
  if (font == nullptr) {
    openFailed_ = true;  // one log line, not one per frame
    return nullptr;
  }
  return fonts_.emplace(pixelSize, std::move(font)).first->second.get();
}

glm::vec2 FontLibrary::Measure(std::span<const TextRun> runs, int pixelSize) {
  Font* font = Get(pixelSize);
  return font != nullptr ? font->Measure(runs) : glm::vec2(0.0f);
}

}  // namespace vq
