#pragma once
// Fits a label's runs into the width of its rectangle, as its overflow asks (see
// vq::Text::Overflow): Wrap breaks a line that is too wide at its last space that
// fits (a word wider than the whole width keeps a line of its own), Ellipsis cuts it
// at the last character that fits with "…" after it. Lines that fit, and every line
// of Visible, stay as they are; the runs keep their colours. The renderer draws the
// fitted runs, and the layout check measures the same ones.
#include <span>
#include <vector>

#include "platform/render/Font.hpp"
#include "platform/render/TextRun.hpp"
#include "platform/ui/Text.hpp"

namespace vq {

inline constexpr const char* kEllipsis = "\xE2\x80\xA6";  // "…"

class TextFitter {
 public:
  // The fitted runs (valid until the next call); `width` is in pixels. The buffers are
  // kept between calls, so fitting the same labels every frame allocates nothing.
  std::span<const TextRun> Fit(Font& font, std::span<const TextRun> runs, float width, Text::Overflow overflow);

 private:
  struct Char {
    std::uint32_t codepoint = 0;
    std::size_t run = 0;
    std::size_t begin = 0;  // its bytes in its run
    std::size_t end = 0;
  };
  void Flatten(std::span<const TextRun> runs);
  void Append(std::span<const TextRun> runs, std::size_t run, std::string_view bytes);
  void Wrap(Font& font, std::span<const TextRun> runs, float width);
  void Ellipsize(Font& font, std::span<const TextRun> runs, float width);

  std::vector<Char> chars_;
  std::vector<bool> breaks_;
  std::vector<TextRun> out_;  // the first count_ are the result
  std::size_t count_ = 0;
};

}  // namespace vq
