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

  // What a line wider than the rectangle does: run on past its edges (Visible), break
  // at spaces onto more lines (Wrap), or stop at the last character that fits and end
  // with "…" (Ellipsis: names and other texts of any length, shown as written up to
  // the cut). The renderer fits the lines to the rectangle's width as it draws them.
  enum class Overflow { Visible, Wrap, Ellipsis };

  std::string text;
  int fontSize = 14;  // canvas units
  Alignment alignment = Alignment::UpperLeft;
  bool richText = true;
  Overflow overflow = Overflow::Visible;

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
