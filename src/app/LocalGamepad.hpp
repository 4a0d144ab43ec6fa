#pragma once
// The game controller that drives the local player. A controller plugged in takes over
// at once, even from another one; the one in charge pulled out leaves the sticks to
// touch and the keyboard, until a connected controller that nobody holds presses a
// button. The choice is a claim in GameControllers, so other seats can claim theirs.
#include <optional>

#include "platform/render/GameControllers.hpp"

namespace velquor::app {

class LocalGamepad {
 public:
  static constexpr int kOwner = 0;  // the local player's claim

  // Follows this frame's plugging and presses; returns the state that drives the local
  // player (a disconnected one when no controller does).
  const vq::GamepadState& Update(vq::GameControllers& pads);
  std::optional<vq::GamepadId> id() const { return id_; }

 private:
  std::optional<vq::GamepadId> id_;
};

}  // namespace velquor::app
