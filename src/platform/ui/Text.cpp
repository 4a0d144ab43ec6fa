#include "platform/ui/Text.hpp"

namespace vq {

std::vector<ColouredRun> Text::Runs() const {
  if (richText) return ParseRichText(text, colour);
  if (text.empty()) return {};
  return {ColouredRun{text, colour}};
}

std::string Text::ShownText() const {
  std::string shown;
  for (const ColouredRun& run : Runs()) shown += run.text;
  return shown;
}

}  // namespace vq
