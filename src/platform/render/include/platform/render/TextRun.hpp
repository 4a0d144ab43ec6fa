#pragma once
// A text to draw is a list of runs, each a UTF-8 string in one colour (the UI turns
// its colour tags into runs). '\n' starts a new line.
#include <string>

#include <glm/glm.hpp>

namespace vq {

struct TextRun {
  std::string text;
  glm::vec4 colour{1.0f};
};

enum class TextAlign { Left, Centre, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

}  // namespace vq
