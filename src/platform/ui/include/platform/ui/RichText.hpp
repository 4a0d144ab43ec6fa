#pragma once
// The rich-text colour tag of text labels: "<color=NAME>...</color>" where NAME is a
// colour name (white, red, ...) or #RRGGBB / #RRGGBBAA, optionally in double quotes.
// Tags nest. Anything that is not a well-formed colour tag (another tag, a bad
// colour, a closing tag with nothing open) is shown as written; a tag left open
// colours the rest of the text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace vq {

// A stretch of text in one colour (UTF-8; '\n' starts a new line).
struct ColouredRun {
  std::string text;
  glm::vec4 colour{1.0f};
  bool operator==(const ColouredRun&) const = default;
};

// Colour names (case-insensitive) and #RRGGBB / #RRGGBBAA; absent when not a colour.
std::optional<glm::vec4> ParseColour(std::string_view value);

// Splits marked-up text into runs; text outside any tag takes `baseColour`.
// Empty runs are left out and neighbours of one colour are joined.
std::vector<ColouredRun> ParseRichText(std::string_view markup, const glm::vec4& baseColour);

}  // namespace vq
