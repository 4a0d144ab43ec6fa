/*
 * Fits coloured text to a width, either by turning spaces into line breaks or by cutting each line
 * short with an ellipsis. Fit flattens the runs into one list of characters, so measuring and
 * breaking ignore run borders, then rebuilds runs through Append. The character list and output
 * runs are members reused from call to call, so one fitter holds one result at a time.
 */
#include "platform/render/TextFit.hpp"

#include <string_view>

namespace vq {

namespace {
float Advance(Font& font, std::uint32_t previous, std::uint32_t codepoint) {
  return static_cast<float>(font.Kerning(previous, codepoint) + font.GetGlyph(codepoint).advance);
}
std::string_view Bytes(std::span<const TextRun> runs, std::size_t run, std::size_t begin, std::size_t end) {
  return std::string_view(runs[run].text).substr(begin, end - begin);
}
}  // namespace

void TextFitter::Flatten(std::span<const TextRun> runs) {
  chars_.clear();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    std::size_t index = 0;
    while (index < runs[r].text.size()) {
      Char c;
      c.run = r;
      c.begin = index;
      c.codepoint = NextCodepoint(runs[r].text, index);
      c.end = index;
      chars_.push_back(c);
    }
  }
}

// Appends `bytes` in the colour of run `run`, to the last run when it has that colour.
void TextFitter::Append(std::span<const TextRun> runs, std::size_t run, std::string_view bytes) {
  // Slots past count_ are leftovers from earlier calls, so count_ and not out_.size() marks the
  // end of the result.
  if (count_ == 0 || out_[count_ - 1].colour != runs[run].colour) {
    if (count_ == out_.size()) out_.emplace_back();
    out_[count_].text.clear();  // keeps its storage for the next frame
    out_[count_].colour = runs[run].colour;
    ++count_;
  }
  out_[count_ - 1].text += bytes;
}

// With width 50 and every character 10 wide, "ab cde" overflows at 'e' (60), so the space becomes
// a newline and "cd" is measured again as 20 before 'e' makes it 30. A word with no space before
// it on its line is never split and may run past the width.
void TextFitter::Wrap(Font& font, std::span<const TextRun> runs, float width) {
  breaks_.assign(chars_.size(), false);
  float lineWidth = 0.0f;
  std::uint32_t previous = 0;
  std::size_t lastSpace = chars_.size();  // none on this line yet
  for (std::size_t i = 0; i < chars_.size(); ++i) {
    const std::uint32_t cp = chars_[i].codepoint;
    if (cp == '\n') {
      lineWidth = 0.0f;
      previous = 0;
      lastSpace = chars_.size();
      continue;
    }
    if (cp == ' ') lastSpace = i;
    float advance = Advance(font, previous, cp);
    // Spaces never trigger a break, so they may hang over the edge. The "none" value of lastSpace
    // is the list's size, which is never below i.
    if (cp != ' ' && lineWidth + advance > width && lastSpace < i) {
      // The line breaks at its last space; what followed it starts the next one.
      breaks_[lastSpace] = true;
      lineWidth = 0.0f;
      previous = 0;
      for (std::size_t k = lastSpace + 1; k < i; ++k) {
        lineWidth += Advance(font, previous, chars_[k].codepoint);
        previous = chars_[k].codepoint;
      }
      lastSpace = chars_.size();
      // If the space stood right before this character, the earlier advance was kerned against it;
      // the character now begins a line.
      advance = Advance(font, previous, cp);
    }
    lineWidth += advance;
    previous = cp;
  }
  for (std::size_t i = 0; i < chars_.size(); ++i) {
    const Char& c = chars_[i];
    Append(runs, c.run, breaks_[i] ? std::string_view("\n") : Bytes(runs, c.run, c.begin, c.end));
  }
}

void TextFitter::Ellipsize(Font& font, std::span<const TextRun> runs, float width) {
  const float ellipsis = static_cast<float>(font.GetGlyph(0x2026).advance);
  std::size_t lineStart = 0;
  while (true) {
    std::size_t lineEnd = lineStart;
    float lineWidth = 0.0f;
    std::uint32_t previous = 0;
    while (lineEnd < chars_.size() && chars_[lineEnd].codepoint != '\n') {
      lineWidth += Advance(font, previous, chars_[lineEnd].codepoint);
      previous = chars_[lineEnd].codepoint;
      ++lineEnd;
    }
    std::size_t keep = lineEnd;
    // With width 50 and characters and ellipsis each 10 wide, "abcdef" measures 60 and becomes
    // four letters plus the ellipsis.
    if (lineWidth > width) {
      // As many characters as leave room for the ellipsis, and no space before it.
      float kept = 0.0f;
      previous = 0;
      keep = lineStart;
      while (keep < lineEnd) {
        const float advance = Advance(font, previous, chars_[keep].codepoint);
        if (kept + advance + ellipsis > width) break;
        kept += advance;
        previous = chars_[keep].codepoint;
        ++keep;
      }
      while (keep > lineStart && chars_[keep - 1].codepoint == ' ') --keep;
    }
    for (std::size_t i = lineStart; i < keep; ++i)
      Append(runs, chars_[i].run, Bytes(runs, chars_[i].run, chars_[i].begin, chars_[i].end));
    // The ellipsis takes the colour of the last character kept. If none fits, it stands alone in
    // the colour of the line's first character.
    if (keep < lineEnd) Append(runs, chars_[keep > lineStart ? keep - 1 : lineStart].run, kEllipsis);
    if (lineEnd >= chars_.size()) break;
    Append(runs, chars_[lineEnd].run, "\n");
    lineStart = lineEnd + 1;
  }
}

// Visible or empty input comes back as the caller's own span. Otherwise the result points into
// this fitter and lasts until the next Fit, so it must not be passed back in as input.
std::span<const TextRun> TextFitter::Fit(Font& font, std::span<const TextRun> runs, float width,
                                         Text::Overflow overflow) {
  if (overflow == Text::Overflow::Visible || runs.empty()) return runs;
  count_ = 0;
  Flatten(runs);
  if (overflow == Text::Overflow::Wrap)
    Wrap(font, runs, width);
  else
    Ellipsize(font, runs, width);
  return {out_.data(), count_};
}

}  // namespace vq
