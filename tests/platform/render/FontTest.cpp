/*
 * Checks text measuring and UTF-8 decoding without drawing anything. The fixture gives each test
 * its own font library, and the measuring tests mostly compare sizes with one another, so they
 * hold for whatever pixel widths the installed font has. Decoding needs no font and is tested
 * outside the fixture, so it still runs where the others skip.
 */
#include "platform/render/FontLibrary.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vq {
namespace {

// Measuring needs SDL_ttf only, no window.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, so the tests can dereference Get(24) without a
    // check.
    if (fonts.Get(24) == nullptr) GTEST_SKIP() << "DejaVu Sans not installed";
  }
  FontLibrary fonts;
};

TEST_F(FontTest, RunsMeasureLikeTheirJoinedText) {
  const std::vector<TextRun> runs = {{"Wave ", {1, 1, 1, 1}}, {"12", {1, 0, 0, 1}}};
  const std::vector<TextRun> whole = {{"Wave 12", {1, 1, 1, 1}}};
  const glm::vec2 split = fonts.Measure(runs, 24);
  EXPECT_GT(split.x, 40.0f);
  // Exact equality: splitting a line into runs or changing colour may not add or lose width.
  EXPECT_EQ(split, fonts.Measure(whole, 24));
  EXPECT_EQ(split.y, static_cast<float>(fonts.Get(24)->Height()));
}

TEST_F(FontTest, LinesStackAndTheWidestLineSetsTheWidth) {
  Font& font = *fonts.Get(24);
  const glm::vec2 one = font.Measure("Score");
  const glm::vec2 two = font.Measure("Score\nHigh score");
  EXPECT_GT(two.x, one.x);
  EXPECT_EQ(two.x, font.Measure("High score").x);
  // Two lines are one text height plus one line advance, not two text heights.
  EXPECT_EQ(two.y, one.y + static_cast<float>(font.LineHeight()));
  EXPECT_EQ(font.Measure("").x, 0.0f);
  EXPECT_EQ(font.Measure("").y, 0.0f);
}

TEST_F(FontTest, BiggerSizesMeasureBigger) {
  const std::vector<TextRun> runs = {{"Ready", {1, 1, 1, 1}}};
  const glm::vec2 small = fonts.Measure(runs, 12);
  const glm::vec2 large = fonts.Measure(runs, 48);
  // The sizes differ by 48 / 12 = 4; asking for 3 leaves room for rounding and hinting.
  EXPECT_GT(large.x, small.x * 3.0f);
  EXPECT_GT(large.y, small.y * 3.0f);
}

TEST_F(FontTest, MalformedUtf8MeasuresAsQuestionMarks) {
  Font& font = *fonts.Get(24);
  const float questionMark = font.Measure("?").x;
  // In order: a byte that UTF-8 does not use, a two-byte and a three-byte sequence cut short, a
  // lone continuation byte, and four bytes for 0x110000, one past the last code point. A sequence
  // costs one mark in total, not one per byte.
  const struct {
    const char* text;
    int questionMarks;
  } cases[] = {{"\xff", 1}, {"\xc3", 1}, {"\xe2\x82", 1}, {"\x80", 1}, {"\xf4\x90\x80\x80", 1}};
  for (const auto& c : cases) {
    EXPECT_NEAR(font.Measure(c.text).x, questionMark * static_cast<float>(c.questionMarks), 0.5f) << c.text;
  }
  EXPECT_GT(font.Measure("\xc3\xa9").x, 0.0f);  // a real two-byte character (e acute)
}

TEST(NextCodepointTest, DecodesEachLength) {
  const struct {
    std::string text;
    std::uint32_t codepoint;
    std::size_t length;
  } cases[] = {{"A", 'A', 1}, {"\xc3\xa9", 0xE9, 2}, {"\xe2\x82\xac", 0x20AC, 3}, {"\xf0\x9f\x98\x80", 0x1F600, 4}};
  for (const auto& c : cases) {
    // The index is read and advanced: from 0 it must end just past the bytes used.
    std::size_t index = 0;
    EXPECT_EQ(NextCodepoint(c.text, index), c.codepoint);
    EXPECT_EQ(index, c.length);
  }
}

}  // namespace
}  // namespace vq
