/*
 * Decides which seat of a split screen gets each pointer and controller. SetViews defines the
 * seats; pointers go by position until a press ties them to a seat, and controllers go by claims
 * kept in controllers_ until they disconnect or their seat goes away.
 */
#include "SeatInputs.hpp"

namespace velquor::app {

namespace {
// Sticks don't count, so one that drifts cannot claim a seat.
bool AnyButton(const vq::GamepadState& pad) {
  return pad.a || pad.b || pad.start || pad.dpadUp || pad.dpadDown || pad.dpadLeft || pad.dpadRight;
}
}  // namespace

void SeatInputs::SetViews(std::span<const vq::ViewRect> views) {
  // A lone seat took its controller without a press; once the screen splits, that
  // controller claims a seat again with one (the next free seat, after the keyboard's).
  if (seats() == 1 && views.size() > 1) controllers_[kKeyboardSeat].reset();
  views_.assign(views.begin(), views.end());
  // Seats that no longer exist let go of their controllers and pointers. Such a controller can
  // claim another seat, and the release of such a pointer is then ignored.
  for (std::size_t seat = views_.size(); seat < controllers_.size(); ++seat) controllers_[seat].reset();
  std::erase_if(heldPointers_, [&](const auto& held) { return held.second >= seats(); });
}

std::optional<int> SeatInputs::SeatAt(glm::vec2 window) const {
  for (int seat = 0; seat < seats(); ++seat)
    if (view(seat).Contains(window)) return seat;
  return std::nullopt;
}

// With a view starting at (640, 0), window point (700, 100) becomes (60, 100). A held pointer may
// leave its view, so the result can be negative or past the edge.
SeatInputs::Routed SeatInputs::Local(int seat, glm::vec2 window) const {
  return Routed{seat, window - glm::vec2(view(seat).origin)};
}

std::optional<SeatInputs::Routed> SeatInputs::PointerDown(std::int64_t pointer, glm::vec2 window) {
  const std::optional<int> seat = SeatAt(window);
  if (!seat) return std::nullopt;
  heldPointers_[pointer] = *seat;
  return Local(*seat, window);
}

std::optional<SeatInputs::Routed> SeatInputs::PointerMove(std::int64_t pointer, glm::vec2 window) const {
  // A drag stays with the seat where it was pressed, even over another view; an unpressed pointer
  // belongs to the view under it.
  if (auto held = heldPointers_.find(pointer); held != heldPointers_.end()) return Local(held->second, window);
  const std::optional<int> seat = SeatAt(window);
  if (!seat) return std::nullopt;
  return Local(*seat, window);
}

std::optional<SeatInputs::Routed> SeatInputs::PointerUp(std::int64_t pointer, glm::vec2 window) {
  auto held = heldPointers_.find(pointer);
  // A release whose press hit no view has no seat to go to.
  if (held == heldPointers_.end()) return std::nullopt;
  const int seat = held->second;
  heldPointers_.erase(held);
  return Local(seat, window);
}

std::optional<int> SeatInputs::ControllerSeat(int controller) const {
  for (int seat = 0; seat < seats(); ++seat)
    if (controllers_[static_cast<std::size_t>(seat)] == controller) return seat;
  return std::nullopt;
}

// The keyboard's seat comes last, so a controller first goes to a player who has no other input.
std::optional<int> SeatInputs::NextFreeSeat() const {
  for (int seat = 1; seat < seats(); ++seat)
    if (!controllers_[static_cast<std::size_t>(seat)]) return seat;
  if (seats() > 0 && !controllers_[kKeyboardSeat]) return kKeyboardSeat;
  return std::nullopt;
}

// Call this for disconnected controllers too, since that is what frees their seat. A lone seat
// takes a controller without a press; otherwise an unseated one needs a button, and gets nothing
// while all seats are taken.
std::optional<int> SeatInputs::Update(int controller, const vq::GamepadState& pad) {
  std::optional<int> seat = ControllerSeat(controller);
  if (!pad.connected) {
    if (seat) controllers_[static_cast<std::size_t>(*seat)].reset();
    return std::nullopt;
  }
  if (seat) return seat;
  if (seats() != 1 && !AnyButton(pad)) return std::nullopt;
  seat = NextFreeSeat();
  if (seat) controllers_[static_cast<std::size_t>(*seat)] = controller;
  return seat;
}

// The seat indexes controllers_ directly, so it must be a valid one.
SeatInputs::Source SeatInputs::SourceOf(int seat) const {
  return Source{seat == kKeyboardSeat, controllers_[static_cast<std::size_t>(seat)]};
}

}  // namespace velquor::app
