/*
 * Checks how colour markup is split into runs of text with one colour each, and how a label shows
 * such text. Whatever is not a complete, known colour tag must come through unchanged as text, so
 * malformed markup never loses characters.
 */
#include <gtest/gtest.h>

#include "UiFixture.hpp"
#include "platform/ui/RichText.hpp"
#include "platform/ui/Text.hpp"

namespace vq {
namespace {

// Differs from the named colours used below, so a run that fell back to the base colour can be
// told apart.
const glm::vec4 kBase{0.2f, 0.4f, 0.6f, 1.0f};
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kRed{1, 0, 0, 1};

struct RichCase {
  const char* markup;
  std::vector<ColouredRun> runs;
};

TEST(RichTextTest, SplitsColourTagsIntoRunsAndShowsAnythingElseAsWritten) {
  // Tags nest: a closing tag returns to the colour around it, so "3" is red again and "4" has the
  // base colour.
  const RichCase cases[] = {
      {"plain", {{"plain", kBase}}},
      {"", {}},
      {"<color=white>Round </color>7", {{"Round ", kWhite}, {"7", kBase}}},
      {"<color=#FF0000>a</color><color=#ff000080>b</color>", {{"a", kRed}, {"b", {1, 0, 0, 128 / 255.0f}}}},
      {"<color=\"RED\">quoted</color>", {{"quoted", kRed}}},
      {"<color=red>1<color=white>2</color>3</color>4", {{"1", kRed}, {"2", kWhite}, {"3", kRed}, {"4", kBase}}},
      {"<color=red>open to the end", {{"open to the end", kRed}}},
      // Not colour tags: shown as written.
      {"<b>bold</b>", {{"<b>bold</b>", kBase}}},
      {"<color=reddish>x</color>", {{"<color=reddish>x</color>", kBase}}},
      {"<color=#12345>x", {{"<color=#12345>x", kBase}}},
      {"a </color> b", {{"a </color> b", kBase}}},
      {"<color=red", {{"<color=red", kBase}}},
      {"1 < 2", {{"1 < 2", kBase}}},
  };
  for (const RichCase& c : cases) EXPECT_EQ(ParseRichText(c.markup, kBase), c.runs) << c.markup;
}

TEST(RichTextTest, ParsesNamedAndHexColours) {
  EXPECT_EQ(ParseColour("Yellow"), glm::vec4(1, 1, 0, 1));
  EXPECT_EQ(ParseColour("#00ff00"), glm::vec4(0, 1, 0, 1));
  // Five digits are refused; six, or eight with alpha, are accepted.
  EXPECT_FALSE(ParseColour("#00ff0"));
  EXPECT_FALSE(ParseColour("#zz0000"));
  EXPECT_FALSE(ParseColour(""));
}

using TextTest = vqtest::UiFixture;

TEST_F(TextTest, PlayerTextIsShownLiterallyWhateverMarkupItHolds) {
  Canvas& canvas = MakeCanvas("canvas");
  Text& label = MakeNode("label", canvas.gameObject(), {0, 0}, {100, 20}).gameObject().AddComponent<Text>();
  label.colour = kBase;
  label.text = "<color=red>Ann</color>";
  EXPECT_EQ(label.ShownText(), "Ann");
  // Also switches rich text off, so the tags appear as typed.
  label.SetLiteralText("<color=red>Ann</color>");
  EXPECT_FALSE(label.richText);
  ASSERT_EQ(label.Runs().size(), 1u);
  EXPECT_EQ(label.Runs()[0], (ColouredRun{"<color=red>Ann</color>", kBase}));
}

}  // namespace
}  // namespace vq
