// Which seat each input belongs to on a split screen, and where the views sit.
#include <gtest/gtest.h>

#include "SeatInputs.hpp"
#include "SplitLayout.hpp"

namespace velquor::app {
namespace {

constexpr glm::ivec2 kWindow{1280, 720};

TEST(SplitLayout, ViewsFillTheWindowWithoutOverlapTwoSideBySideMoreInQuarters) {
  struct Case {
    int count;
    glm::ivec2 firstSize;  // about: the border takes a pixel or two
  };
  for (const Case& c : {Case{1, {1280, 720}}, Case{2, {639, 720}}, Case{3, {639, 359}}, Case{4, {639, 359}}}) {
    SCOPED_TRACE(c.count);
    const std::vector<vq::ViewRect> views = SplitLayout(kWindow, c.count);
    ASSERT_EQ(views.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(views[0].size, c.firstSize);
    long area = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
      const vq::ViewRect& v = views[i];
      EXPECT_GE(v.origin.x, 0);
      EXPECT_GE(v.origin.y, 0);
      EXPECT_LE(v.origin.x + v.size.x, kWindow.x);
      EXPECT_LE(v.origin.y + v.size.y, kWindow.y);
      area += static_cast<long>(v.size.x) * v.size.y;
      for (std::size_t j = i + 1; j < views.size(); ++j) {
        const vq::ViewRect& w = views[j];
        const bool apart = v.origin.x + v.size.x <= w.origin.x || w.origin.x + w.size.x <= v.origin.x ||
                           v.origin.y + v.size.y <= w.origin.y || w.origin.y + w.size.y <= v.origin.y;
        EXPECT_TRUE(apart) << "views " << i << " and " << j << " overlap";
      }
    }
    EXPECT_GT(area, static_cast<long>(kWindow.x) * kWindow.y * (c.count == 3 ? 3 : 4) / 4 - 4000);
  }
  // The first seat is on the left (and, in quarters, at the top).
  const std::vector<vq::ViewRect> quarters = SplitLayout(kWindow, 4);
  EXPECT_EQ(quarters[0].origin.x, 0);
  EXPECT_GT(quarters[0].origin.y, kWindow.y / 2 - 2);
  EXPECT_GT(quarters[1].origin.x, kWindow.x / 2 - 2);
  EXPECT_EQ(quarters[2].origin.y, 0);
}

TEST(SeatInputs, APointerBelongsToTheViewItWentDownInUntilItLifts) {
  SeatInputs seats;
  seats.SetViews(SplitLayout(kWindow, 2));
  const glm::vec2 inSecond(900.0f, 300.0f);
  const auto down = seats.PointerDown(7, inSecond);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->seat, 1);
  EXPECT_EQ(down->local, inSecond - glm::vec2(seats.view(1).origin)) << "in the view's own pixels";
  // Dragged across into the first view, it stays the second seat's (a stick held).
  const auto dragged = seats.PointerMove(7, {100.0f, 300.0f});
  ASSERT_TRUE(dragged);
  EXPECT_EQ(dragged->seat, 1);
  EXPECT_LT(dragged->local.x, 0.0f);
  // Another finger in the first view is the first seat's at the same time.
  EXPECT_EQ(seats.PointerDown(8, {100.0f, 300.0f})->seat, 0);
  EXPECT_EQ(seats.PointerUp(7, {100.0f, 300.0f})->seat, 1);
  // Lifted, a hovering mouse goes to whichever view it is over; the border is nobody's.
  EXPECT_EQ(seats.PointerMove(7, {100.0f, 300.0f})->seat, 0);
  EXPECT_FALSE(seats.PointerDown(9, {640.0f, 300.0f}));
  EXPECT_FALSE(seats.PointerUp(9, {640.0f, 300.0f})) << "a lift with no press is nobody's";
}

TEST(SeatInputs, ControllersClaimTheNextFreeSeatOnAPressAndFreeItWhenUnplugged) {
  vq::GamepadState idle;
  idle.connected = true;
  vq::GamepadState pressed = idle;
  pressed.start = true;
  const vq::GamepadState unplugged;

  SeatInputs single;
  single.SetViews(SplitLayout(kWindow, 1));
  EXPECT_EQ(single.Update(0, idle), 0) << "the only seat takes a connected controller at once";
  EXPECT_EQ(single.SourceOf(0), (SeatInputs::Source{true, 0}));
  // Split later (the menu's Same screen), the controller claims a seat with a press:
  // the second, beside the keyboard's.
  single.SetViews(SplitLayout(kWindow, 2));
  EXPECT_FALSE(single.Update(0, idle));
  EXPECT_EQ(single.Update(0, pressed), 1);

  SeatInputs seats;
  seats.SetViews(SplitLayout(kWindow, 3));
  EXPECT_FALSE(seats.Update(0, idle)) << "no seat until a button is pressed";
  EXPECT_EQ(seats.Update(0, pressed), 1) << "the keyboard keeps the first seat";
  EXPECT_EQ(seats.Update(0, idle), 1) << "claimed seats stay with their controller";
  EXPECT_EQ(seats.Update(5, pressed), 2);
  EXPECT_EQ(seats.Update(3, pressed), 0) << "with the others taken, the first seat shares the keyboard";
  EXPECT_FALSE(seats.Update(4, pressed)) << "every seat has a controller";
  EXPECT_EQ(seats.SourceOf(0), (SeatInputs::Source{true, 3}));
  EXPECT_EQ(seats.SourceOf(2), (SeatInputs::Source{false, 5}));

  EXPECT_FALSE(seats.Update(0, unplugged));
  EXPECT_FALSE(seats.ControllerSeat(0));
  EXPECT_EQ(seats.SourceOf(1), (SeatInputs::Source{false, std::nullopt})) << "waiting for a controller";
  EXPECT_EQ(seats.Update(4, pressed), 1) << "the freed seat is the next one claimed";

  // Fewer seats let the controllers of the seats that went go.
  seats.SetViews(SplitLayout(kWindow, 2));
  EXPECT_FALSE(seats.ControllerSeat(5));
  EXPECT_EQ(seats.ControllerSeat(4), 1);
}

}  // namespace
}  // namespace velquor::app
