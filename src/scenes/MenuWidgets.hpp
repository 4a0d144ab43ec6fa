#pragma once
// Small builders of the menu-style widgets the menu, the loading cover and the pause
// menu are made of: stretched and pinned rectangles, panels, translated labels,
// buttons and a text field. Places and sizes are canvas units; a pinned widget's
// anchor is also its pivot.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/runtime/Ref.hpp"
#include "platform/ui/Text.hpp"

namespace vq {
class Button;
class Canvas;
class Device;
class GameObject;
class InputField;
class RectNode;
class Toggle;
class UiImage;
}  // namespace vq

namespace velquor::widgets {

// A control's action on `target`, run only while the target is there.
template <class T>
std::function<void()> Action(const vq::Ref<T>& target, void (T::*action)()) {
  return [target, action] {
    if (T* t = target.get()) (t->*action)();
  };
}

struct ButtonStyle {
  glm::vec2 size;
  int fontSize;
  glm::vec4 colour;
  glm::vec4 textColour;
};

// A labelled on/off switch: a row with its label at the left and a box at the right,
// the box filled with its mark while the switch is on.
struct SwitchStyle {
  glm::vec2 size;
  int fontSize;
  glm::vec4 rowColour;
  glm::vec4 boxColour;
  glm::vec4 markColour;
  glm::vec2 boxSize;
  glm::vec2 markSize;
  float inset;  // the label's and the box's distance from the row's ends
};

vq::Canvas& MakeScreenCanvas(vq::Device& device, const std::string& name, int sortingOrder);
// A node covering its parent.
vq::RectNode& MakeStretched(vq::Device& device, const std::string& name, vq::GameObject& parent);
vq::RectNode& MakePinned(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                         glm::vec2 position, glm::vec2 size);
// A plain coloured rectangle; `catchesPointers` makes it shield what lies below.
vq::UiImage& AddImage(vq::RectNode& node, glm::vec4 colour, bool catchesPointers);
// A label showing the translation of `textId` (or `literal` when no ID is given).
vq::Text& MakeLabel(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, int fontSize, vq::Text::Alignment alignment,
                    const std::string& textId, const std::string& literal = "");
vq::Button& MakeButton(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, const ButtonStyle& style, const std::string& textId,
                       std::function<void()> onClick, const std::string& literal = "");
vq::Toggle& MakeSwitch(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, const SwitchStyle& style, const std::string& textId);
vq::InputField& MakeTextField(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                              glm::vec2 position, glm::vec2 size, int fontSize, int characterLimit);

// The frame MenuNavigation draws around the selected control: four thin bars, on the
// canvas root `root`, hidden until something is selected.
vq::RectNode& MakeHighlight(vq::Device& device, vq::GameObject& root, glm::vec4 colour, float thickness);

}  // namespace velquor::widgets
