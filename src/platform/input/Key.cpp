/*
 * Maps each Key to its name through a table indexed by the enum's numeric value.
 */
#include "platform/input/Key.hpp"

#include <array>

namespace vq {

std::string_view KeyName(Key key) {
  // The order must follow the Key enum exactly: Digit0 has value 27 and is entry 27. A key added
  // to the enum but not here shifts later names or leaves an empty one at the end.
  static constexpr std::array<std::string_view, kKeyCount> kNames = {
      "Unknown",    "A",           "B",
      "C",          "D",           "E",
      "F",          "G",           "H",
      "I",          "J",           "K",
      "L",          "M",           "N",
      "O",          "P",           "Q",
      "R",          "S",           "T",
      "U",          "V",           "W",
      "X",          "Y",           "Z",
      "Digit0",     "Digit1",      "Digit2",
      "Digit3",     "Digit4",      "Digit5",
      "Digit6",     "Digit7",      "Digit8",
      "Digit9",     "LeftArrow",   "RightArrow",
      "UpArrow",    "DownArrow",   "Space",
      "Enter",      "Escape",      "Backspace",
      "Tab",        "Delete",      "LeftShift",
      "RightShift", "LeftControl", "RightControl",
      "LeftAlt",    "RightAlt",
  };
  const auto index = static_cast<std::size_t>(key);
  // Key::Count and values cast from beyond it read as "Unknown".
  return index < kNames.size() ? kNames[index] : kNames[0];
}

}  // namespace vq
