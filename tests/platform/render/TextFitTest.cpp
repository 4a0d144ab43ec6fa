// Lines fitted to a label's width: wrapped at spaces or cut with an ellipsis, colours
// kept, and nothing allocated when the same labels are fitted again.
#include "platform/render/TextFit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/FontLibrary.hpp"

namespace vq {
namespace {

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests can use font without checking
    // it for null.
    if (fonts.Get(20) == nullptr) GTEST_SKIP() << "DejaVu Sans not installed";
    font = fonts.Get(20);
  }
  // Run boundaries and colours are dropped, so a test can compare the text alone however the
  // fitter divided it into runs.
  std::string Joined(std::span<const TextRun> runs) {
    std::string all;
    for (const TextRun& r : runs) all += r.text;
    return all;
  }
  float Widest(std::span<const TextRun> runs) {
    // MeasureLines gives a width for each line, not for each run, so a line made of several runs
    // is judged as a whole. Without any lines the result is 0.
    std::vector<float> widths;
    font->MeasureLines(runs, widths);
    float widest = 0.0f;
    for (float w : widths) widest = std::max(widest, w);
    return widest;
  }
  std::vector<TextRun> Plain(const std::string& text) { return {TextRun{text, glm::vec4(1.0f)}}; }

  FontLibrary fonts;
  Font* font = nullptr;
  TextFitter fitter;
};

TEST_F(TextFitTest, WrapBreaksAtTheLastSpaceThatFitsAndKeepsLongWordsWhole) {
  const std::string sentence = "Nothing found yet: add a game by its address with +";
  // Limits are measured with the font itself rather than written as numbers. The 2 extra units
  // absorb rounding but are too few for another word.
  const float width = font->Measure("Nothing found yet: add").x + 2.0f;
  const auto lines = fitter.Fit(*font, Plain(sentence), width, Text::Overflow::Wrap);
  // The space at a break is replaced by the newline, not kept beside it: "add a" becomes "add\na".
  EXPECT_EQ(Joined(lines), "Nothing found yet: add\na game by its address\nwith +");
  EXPECT_LE(Widest(lines), width);

  // 30 is far too narrow for the long word, which is neither split nor cut: it overflows its line,
  // so Widest is not checked against the limit here.
  const auto word = fitter.Fit(*font, Plain("a Donaudampfschifffahrt b"), 30.0f, Text::Overflow::Wrap);
  EXPECT_EQ(Joined(word), "a\nDonaudampfschifffahrt\nb") << "a word wider than the box keeps a line of its own";
  const auto given = fitter.Fit(*font, Plain("one\ntwo three"), 1000.0f, Text::Overflow::Wrap);
  EXPECT_EQ(Joined(given), "one\ntwo three") << "lines that fit stay as written";
}

TEST_F(TextFitTest, EllipsisCutsEachLineToWhatFitsAndLeavesShortOnesAlone) {
  // The limit is exactly the first name, so the ellipsis has to displace some of its letters. The
  // checks below ask for "Maxim" at the front and leave the exact cut to the font.
  const float width = font->Measure("Maximiliano").x;
  const auto cut = fitter.Fit(*font, Plain("Maximiliano Fernández-Castellanos"), width, Text::Overflow::Ellipsis);
  const std::string shown = Joined(cut);
  // The ellipsis takes three bytes in UTF-8, hence the 3. A result shorter than that would make
  // substr throw.
  EXPECT_EQ(shown.substr(shown.size() - 3), kEllipsis);
  EXPECT_EQ(shown.rfind("Maxim", 0), 0u);
  EXPECT_LE(Widest(cut), width);
  EXPECT_EQ(Joined(fitter.Fit(*font, Plain("Ana"), width, Text::Overflow::Ellipsis)), "Ana");
  // No space is left before the ellipsis, and markup-like names stay as written.
  const std::string tagged = "<b>Bo</b> the great";
  // The room ends just behind the space after the tag, which tempts a cut right at that space.
  const float room = font->Measure("<b>Bo</b> ").x + 1.0f;
  const std::string fitted = Joined(fitter.Fit(*font, Plain(tagged), room, Text::Overflow::Ellipsis));
  EXPECT_EQ(fitted.rfind("<b>Bo", 0), 0u);
  // These three bytes are the ellipsis in UTF-8, searched for with a space in front.
  EXPECT_EQ(fitted.find(" \xE2\x80\xA6"), std::string::npos);
  // Even the ellipsis alone does not fit: nothing but it is left.
  EXPECT_EQ(Joined(fitter.Fit(*font, Plain("WWWW"), 1.0f, Text::Overflow::Ellipsis)), kEllipsis);
}

TEST_F(TextFitTest, RunsKeepTheirColoursAcrossTheFit) {
  const glm::vec4 white{1.0f}, gold{1.0f, 0.8f, 0.2f, 1.0f};
  const std::vector<TextRun> runs{{"Reward ", white}, {"10$ for a round well played", gold}};
  // The limit spans both runs, so the width used by the white "Reward " has to count towards the
  // line that the gold run continues.
  const float width = font->Measure("Reward 10$ for a").x + 1.0f;
  const auto lines = fitter.Fit(*font, runs, width, Text::Overflow::Wrap);
  // The break falls inside the gold run and becomes a newline in its text, so two runs stay two
  // runs. This is an ASSERT because the lines below index both.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Reward ");
  EXPECT_EQ(lines[0].colour, white);
  EXPECT_EQ(lines[1].text.rfind("10$ for a\nround", 0), 0u) << lines[1].text;
  EXPECT_LE(Widest(lines), width);
  EXPECT_EQ(lines[1].colour, gold);
  // Equal data pointers show that the result is a view of the caller's own runs, even though 5 is
  // too narrow for them. Those runs must therefore outlive the result.
  EXPECT_EQ(fitter.Fit(*font, runs, 5.0f, Text::Overflow::Visible).data(), runs.data()) << "Visible is the runs";
}

}  // namespace
}  // namespace vq
