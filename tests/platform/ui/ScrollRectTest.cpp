// A scrolling list of ten buttons in a window that shows four: what is drawn and hit
// outside the window, the wheel, drags that start on a button, and revealing a row.
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/RectMask.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/UiDrawList.hpp"

namespace vq {
namespace {

constexpr float kRow = 40.0f;
constexpr int kRows = 10;
constexpr glm::vec2 kViewAt{100.0f, 100.0f};
constexpr glm::vec2 kViewSize{400.0f, 4 * kRow};  // four rows show

class ScrollRectTest : public vqtest::UiFixture {
 protected:
  Canvas& canvas = MakeCanvas("canvas");
  RectNode& view = MakeImage("view", canvas.gameObject(), kViewAt, kViewSize);
  ScrollRect& list = view.gameObject().AddComponent<ScrollRect>();
  std::vector<RectNode*> rows;
  std::vector<int> clicks = std::vector<int>(kRows, 0);
  PointerRouter& router = PointerRouter::Of(dev);

  ScrollRectTest() {
    view.gameObject().AddComponent<RectMask>();
    list.wheelStep = kRow;
    RectNode& content = MakeNode("content", view.gameObject(), {0, 0}, {0, kViewSize.y});
    content.SetAnchors({0, 1}, {1, 1});
    content.pivot = {0.5f, 1.0f};
    list.content = content;
    for (int i = 0; i < kRows; ++i) {
      RectNode& row = MakeImage("row" + std::to_string(i), content.gameObject(), {0, 0}, {kViewSize.x, kRow});
      row.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
      row.pivot = {0.5f, 1.0f};
      row.anchoredPosition = {0.0f, -kRow * static_cast<float>(i)};
      row.gameObject().AddComponent<Button>().onClick.AddListener([this, i] { ++clicks[static_cast<std::size_t>(i)]; });
      rows.push_back(&row);
    }
  }
  glm::vec2 Middle(int row) const {
    const auto c = *rows[static_cast<std::size_t>(row)]->ScreenCorners();
    return (c[0] + c[2]) * 0.5f;
  }
  // Whether the row lies wholly inside the window.
  bool Shown(int row) const {
    const auto c = *rows[static_cast<std::size_t>(row)]->ScreenCorners();
    return c[0].y >= kViewAt.y - 0.01f && c[2].y <= kViewAt.y + kViewSize.y + 0.01f;
  }
  std::vector<std::string> Drawn() {
    std::vector<std::string> names;
    for (const UiDrawItem& item : draw.Collect(dev))
      if (item.image) names.push_back(item.image->gameObject().name() + (item.clipped ? "" : "(unclipped)"));
    return names;
  }
  UiDrawList draw;
};

TEST_F(ScrollRectTest, RowsOutsideTheWindowAreNeitherDrawnNorHit) {
  // The window itself, then the four rows it shows, all cut to the window.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"view", "row0", "row1", "row2", "row3"}));
  for (const UiDrawItem& item : draw.Collect(dev)) {
    EXPECT_EQ(item.clip.min, kViewAt);
    EXPECT_EQ(item.clip.max, kViewAt + kViewSize);
  }
  // Row 5 lies below the window, over nothing else: a tap there presses nothing.
  EXPECT_EQ(router.Raycast(Middle(5)), nullptr);
  router.PointerDown(1, Middle(5));
  router.PointerUp(1, Middle(5));
  EXPECT_EQ(clicks[5], 0);
  // Half a row down, row 4 shows its upper half and is drawn, cut to the window.
  list.ScrollTo(kRow * 0.5f);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"view", "row0", "row1", "row2", "row3", "row4"}));
}

TEST_F(ScrollRectTest, TheWheelScrollsARowANotchAndStopsAtBothEnds) {
  const float last = kRow * (kRows - 4);
  EXPECT_FLOAT_EQ(list.MaxOffset(), last);
  const glm::vec2 overList = kViewAt + kViewSize * 0.5f;
  struct Case {
    float notches;
    float offset;
  };
  for (const Case& c : {Case{-1.0f, kRow}, Case{-2.5f, 3.5f * kRow}, Case{-100.0f, last}, Case{1.0f, last - kRow},
                        Case{100.0f, 0.0f}, Case{1.0f, 0.0f}}) {
    router.Scroll(overList, c.notches);
    EXPECT_FLOAT_EQ(list.offset(), c.offset) << c.notches;
  }
  router.Scroll(overList, -100.0f);
  EXPECT_TRUE(Shown(kRows - 1));
  EXPECT_EQ(router.Raycast(Middle(kRows - 1)), &rows.back()->gameObject());
  // The wheel away from the list does nothing to it.
  router.Scroll({900.0f, 600.0f}, 3.0f);
  EXPECT_FLOAT_EQ(list.offset(), last);
}

TEST_F(ScrollRectTest, ADragThatStartsOnAButtonScrollsTheListAndDoesNotClick) {
  // A press that wanders less than the threshold is still a click.
  const glm::vec2 start = Middle(1);
  router.PointerDown(1, start);
  router.PointerMove(1, start + glm::vec2(0.0f, PointerRouter::kDragThreshold - 2.0f));
  router.PointerUp(1, start + glm::vec2(0.0f, PointerRouter::kDragThreshold - 2.0f));
  EXPECT_EQ(clicks[1], 1);
  EXPECT_FLOAT_EQ(list.offset(), 0.0f);
  // Dragged up by two rows: the list follows the finger all the way from the press.
  router.PointerDown(1, start);
  router.PointerMove(1, start + glm::vec2(0.0f, 30.0f));
  router.PointerMove(1, start + glm::vec2(0.0f, 2 * kRow));
  EXPECT_FLOAT_EQ(list.offset(), 2 * kRow);
  router.PointerUp(1, start + glm::vec2(0.0f, 2 * kRow));
  EXPECT_EQ(clicks[1], 1);
  for (int c : clicks) EXPECT_LE(c, 1);
  // A drag on the window between rows scrolls too, and back down past the top stops there.
  router.PointerDown(2, kViewAt + glm::vec2(5.0f, 5.0f));
  router.PointerMove(2, kViewAt + glm::vec2(5.0f, -500.0f));
  router.PointerUp(2, kViewAt + glm::vec2(5.0f, -500.0f));
  EXPECT_FLOAT_EQ(list.offset(), 0.0f);
}

TEST_F(ScrollRectTest, RevealScrollsTheLeastThatShowsARowAndTheOffsetFollowsRemovedRows) {
  ScrollRect::RevealInLists(rows[8]->gameObject());
  EXPECT_FLOAT_EQ(list.offset(), 5 * kRow);  // row 8 at the bottom of the window
  EXPECT_TRUE(Shown(8));
  EXPECT_FALSE(ScrollRect::ScrolledOutOfView(rows[8]->gameObject()));
  EXPECT_TRUE(ScrollRect::ScrolledOutOfView(rows[0]->gameObject()));
  ScrollRect::RevealInLists(rows[7]->gameObject());  // already shown: nothing moves
  EXPECT_FLOAT_EQ(list.offset(), 5 * kRow);
  ScrollRect::RevealInLists(rows[2]->gameObject());
  EXPECT_FLOAT_EQ(list.offset(), 2 * kRow);  // row 2 at the top
  // Rows going away shorten the list; the next frame keeps the offset inside it.
  list.ScrollTo(list.MaxOffset());
  for (int i = 4; i < kRows; ++i) rows[static_cast<std::size_t>(i)]->gameObject().SetActive(false);
  list.LateUpdate();
  EXPECT_FLOAT_EQ(list.offset(), 0.0f);
  EXPECT_FALSE(ScrollRect::ScrolledOutOfView(rows[0]->gameObject()));
}

}  // namespace
}  // namespace vq
