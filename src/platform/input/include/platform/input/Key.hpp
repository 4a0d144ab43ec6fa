#pragma once
// Keyboard keys the game knows, independent of the window library (the window layer
// maps its scancodes to these).
#include <cstdint>
#include <string_view>

namespace vq {

enum class Key : std::uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Space,
  Enter,
  Escape,
  Backspace,
  Tab,
  Delete,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Count,
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// "A", "LeftArrow", ...; "Unknown" for anything else.
std::string_view KeyName(Key key);

}  // namespace vq
