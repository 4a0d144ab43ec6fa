#pragma once
// A game controller in the menus: the D-pad (and, outside a match, the left stick)
// presses the arrow keys, A presses Enter, B and Start press Escape, so the menus'
// keyboard navigation serves the controller too. Keys change only when the
// controller's buttons do, so the keyboard keeps working beside it.
#include <array>

#include "platform/input/Key.hpp"
#include "platform/render/WindowEvent.hpp"

namespace vq {
class Device;
}

namespace velquor::app {

class GamepadKeys {
 public:
  static constexpr float kStickPress = 0.5f;  // stick travel that counts as an arrow

  void Apply(vq::Device& device, const vq::GamepadState& pad);

 private:
  static constexpr std::size_t kKeys = 6;
  static constexpr std::array<vq::Key, kKeys> kMapped{vq::Key::UpArrow,    vq::Key::DownArrow, vq::Key::LeftArrow,
                                                      vq::Key::RightArrow, vq::Key::Enter,     vq::Key::Escape};
  std::array<bool, kKeys> held_{};
};

}  // namespace velquor::app
