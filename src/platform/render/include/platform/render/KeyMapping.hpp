#pragma once
// SDL scancodes to the game's keys.
#include "platform/input/Key.hpp"

namespace vq {

Key KeyFromScancode(int scancode);

}  // namespace vq
