/*
 * Keeps a label showing the controls hint for the input device used last. The device is looked up
 * each frame, but the text is translated and split into lines only when its id changes.
 */
#include "vehicle/ControlsLine.hpp"

#include <string>

#include "platform/runtime/Device.hpp"
#include "progression/LanguageManager.hpp"

namespace velquor {

std::string_view ControlsLine::TextIdFor(vq::InputDevice device) {
  switch (device) {
    case vq::InputDevice::Touch:
      return "hint_touch";
    case vq::InputDevice::Gamepad:
      return "hint_controller";
    case vq::InputDevice::None:
    case vq::InputDevice::Keyboard:
    case vq::InputDevice::Mouse:
      break;
  }
  return "hint_keys";
}

void ControlsLine::Update() {
  vq::Text* text = label.get();
  if (!text) return;
  const std::string_view id = TextIdFor(vq::Input::Of(device()).lastUsed());
  if (id == shownId_) return;
  shownId_ = id;
  std::string line = LanguageManager::Translate(id);
  // The separator found becomes a single line break, so the search resumes one character on, just
  // past it.
  for (std::size_t at = line.find(kSeparator); at != std::string::npos; at = line.find(kSeparator, at + 1))
    line.replace(at, kSeparator.size(), "\n");
  text->text = std::move(line);
}

}  // namespace velquor
