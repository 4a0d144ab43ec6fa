#pragma once
// Which seat of a split screen each input belongs to. Seat 0 (the first) takes the
// keyboard; a pointer (mouse or touch) belongs to the seat whose view it went down in
// and is handed on in that view's pixels until it lifts, so each view's on-screen
// sticks follow touch in that view only; a game controller drives the seat it claimed.
// A button pressed on a controller no seat has claims the next free seat: the seats
// after the first, then the first (which keeps the keyboard beside it). With a single
// seat a connected controller claims it at once.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SplitLayout.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/WindowEvent.hpp"

namespace velquor::app {

class SeatInputs {
 public:
  static constexpr int kKeyboardSeat = 0;

  struct Routed {
    int seat = 0;
    glm::vec2 local{0.0f};  // the position in the seat's view, bottom-left origin
  };

  // The seats' views, seat i at views[i]. Controllers of seats that no longer exist
  // are let go, and pointers held in them forgotten; a lone seat's controller is let
  // go when the screen splits, to claim its seat with a press.
  void SetViews(std::span<const vq::ViewRect> views);
  int seats() const { return static_cast<int>(views_.size()); }
  const vq::ViewRect& view(int seat) const { return views_[static_cast<std::size_t>(seat)]; }

  // A pointer event's seat: a new press goes to the view under it, a held pointer
  // stays with the seat it went down in, a hovering mouse goes to the view under it.
  // Nothing for a position outside every view (the border) with no press held.
  std::optional<Routed> PointerDown(std::int64_t pointer, glm::vec2 window);
  std::optional<Routed> PointerMove(std::int64_t pointer, glm::vec2 window) const;
  std::optional<Routed> PointerUp(std::int64_t pointer, glm::vec2 window);

  // The seat a controller drives, if it has claimed one.
  std::optional<int> ControllerSeat(int controller) const;
  // The seat that `controller` (whose state this frame is `pad`) drives now: its own,
  // or the next free one when it has none and a button is pressed (any state claims
  // the only seat). A disconnected controller lets its seat go.
  std::optional<int> Update(int controller, const vq::GamepadState& pad);
  // How a seat is played, for its view's caption.
  struct Source {
    bool keyboard = false;
    std::optional<int> controller;
    friend bool operator==(const Source&, const Source&) = default;
  };
  Source SourceOf(int seat) const;

 private:
  std::optional<int> SeatAt(glm::vec2 window) const;
  Routed Local(int seat, glm::vec2 window) const;
  std::optional<int> NextFreeSeat() const;

  std::vector<vq::ViewRect> views_;
  std::array<std::optional<int>, kMaxSeats> controllers_;  // the controller each seat has
  std::map<std::int64_t, int> heldPointers_;               // pointer -> seat it went down in
};

}  // namespace velquor::app
