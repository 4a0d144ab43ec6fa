/*
 * Turns a label's string into coloured runs, parsed afresh or taken from a cache.
 */
#include "platform/ui/Text.hpp"

namespace vq {

std::vector<ColouredRun> Text::Runs() const {
  if (richText) return ParseRichText(text, colour);
  if (text.empty()) return {};
  return {ColouredRun{text, colour}};
}

const std::vector<ColouredRun>& Text::CachedRuns() const {
  // The fields are public and change without notice, so copies are compared; a rebuild overwrites
  // what earlier returned references show.
  if (!cacheValid_ || cachedRich_ != richText || cachedColour_ != colour || cachedText_ != text) {
    cachedRuns_ = Runs();
    cachedText_ = text;
    cachedColour_ = colour;
    cachedRich_ = richText;
    cacheValid_ = true;
  }
  return cachedRuns_;
}

std::string Text::ShownText() const {
  std::string shown;
  for (const ColouredRun& run : Runs()) shown += run.text;
  return shown;
}

}  // namespace vq
