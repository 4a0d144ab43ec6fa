#pragma once
// A label telling how to drive, aim and fire with what this device is played with
// now, as the window last saw it used (vq::Input::lastUsed): the keys and the mouse,
// touch, or a game controller, one control a line. The first match's hint and the
// pause menu show one. The text changes as soon as the player takes up another kind
// of control.
#include <string_view>

#include "platform/input/Input.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class ControlsLine : public vq::Component {
 public:
  // Each translation lists its controls joined by kSeparator; each goes on a line.
  static constexpr std::string_view kSeparator = " \u00b7 ";

  vq::Ref<vq::Text> label;

  // The translation ID of the controls of `device` (the keys and the mouse when
  // nothing has been used yet).
  static std::string_view TextIdFor(vq::InputDevice device);

  void OnEnable() override { Update(); }
  void Update() override;

 private:
  std::string_view shownId_;
};

}  // namespace velquor
