#pragma once
// A text label. With `richText` on, `text` may colour parts of itself with the colour
// tag (see RichText.hpp). Text that a player typed or chose (names, server names)
// must never be read as markup: show it with SetLiteralText, which turns rich text
// off, or keep `richText` false on labels that show it.
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Graphic.hpp"
#include "platform/ui/RichText.hpp"

namespace vq {

class Text : public Graphic {
 public:
  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
  };

  std::string text;
  int fontSize = 14;  // canvas units
  Alignment alignment = Alignment::UpperLeft;
  bool richText = true;

  // Shows `plain` exactly as written, whatever markup it holds.
  void SetLiteralText(std::string plain) {
    text = std::move(plain);
    richText = false;
  }

  // What to draw: the runs of `text` in `colour` (tags applied when `richText`),
  // without the canvas groups' alpha (see Graphic::EffectiveColour).
  std::vector<ColouredRun> Runs() const;
  // The same runs, parsed again only when the text, colour or rich-text flag changed
  // (labels are drawn every frame; most change rarely).
  const std::vector<ColouredRun>& CachedRuns() const;
  // The characters shown, without tags.
  std::string ShownText() const;

 private:
  mutable std::vector<ColouredRun> cachedRuns_;
  mutable std::string cachedText_;
  mutable glm::vec4 cachedColour_{0.0f};
  mutable bool cachedRich_ = false;
  mutable bool cacheValid_ = false;
};

}  // namespace vq
