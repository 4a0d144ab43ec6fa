#include "MenuWidgets.hpp"

#include "platform/runtime/Device.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/UiImage.hpp"
#include "progression/GetTranslate.hpp"

namespace velquor::widgets {

namespace {
constexpr glm::vec2 kReferenceResolution{1280.0f, 720.0f};
constexpr glm::vec4 kFieldColour{1.0f, 1.0f, 1.0f, 0.92f};
constexpr glm::vec4 kFieldTextColour{0.1f, 0.1f, 0.12f, 1.0f};
constexpr glm::vec4 kPlaceholderColour{0.1f, 0.1f, 0.12f, 0.45f};
constexpr float kFieldTextInset = 12.0f;
}  // namespace

vq::Canvas& MakeScreenCanvas(vq::Device& device, const std::string& name, int sortingOrder) {
  vq::GameObject& o = device.CreateObject(name);
  vq::Canvas& canvas = o.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = kReferenceResolution;
  canvas.sortingOrder = sortingOrder;
  return canvas;
}

vq::RectNode& MakeStretched(vq::Device& device, const std::string& name, vq::GameObject& parent) {
  vq::RectNode& node = device.CreateObject(name, &parent).AddComponent<vq::RectNode>();
  node.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  node.sizeDelta = {0.0f, 0.0f};
  return node;
}

vq::RectNode& MakePinned(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                         glm::vec2 position, glm::vec2 size) {
  vq::RectNode& node = device.CreateObject(name, &parent).AddComponent<vq::RectNode>();
  node.SetAnchors(anchor, anchor);
  node.pivot = anchor;
  node.anchoredPosition = position;
  node.sizeDelta = size;
  return node;
}

vq::UiImage& AddImage(vq::RectNode& node, glm::vec4 colour, bool catchesPointers) {
  vq::UiImage& image = node.gameObject().AddComponent<vq::UiImage>();
  image.colour = colour;
  image.raycastTarget = catchesPointers;
  return image;
}

vq::Text& MakeLabel(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, int fontSize, vq::Text::Alignment alignment,
                    const std::string& textId, const std::string& literal) {
  vq::RectNode& node = MakePinned(device, name, parent, anchor, position, size);
  vq::Text& text = node.gameObject().AddComponent<vq::Text>();
  text.fontSize = fontSize;
  text.alignment = alignment;
  text.raycastTarget = false;
  text.text = literal;
  if (!textId.empty()) {
    auto& translate = node.gameObject().AddComponent<GetTranslate>();
    translate.iD = textId;
    translate.text = text;
  }
  return text;
}

vq::Button& MakeButton(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, const ButtonStyle& style, const std::string& textId,
                       std::function<void()> onClick, const std::string& literal) {
  vq::RectNode& node = MakePinned(device, name, parent, anchor, position, style.size);
  AddImage(node, style.colour, true);
  vq::Button& button = node.gameObject().AddComponent<vq::Button>();
  button.onClick.AddListener(std::move(onClick));
  vq::Text& label = MakeLabel(device, "Label", node.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, style.size,
                              style.fontSize, vq::Text::Alignment::MiddleCenter, textId, literal);
  label.colour = style.textColour;
  return button;
}

vq::Toggle& MakeSwitch(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, const SwitchStyle& style, const std::string& textId) {
  vq::RectNode& row = MakePinned(device, name, parent, anchor, position, style.size);
  AddImage(row, style.rowColour, true);
  const glm::vec2 labelSize{style.size.x - style.boxSize.x - 3.0f * style.inset, style.size.y};
  MakeLabel(device, "Label", row.gameObject(), {0.0f, 0.5f}, {style.inset, 0.0f}, labelSize, style.fontSize,
            vq::Text::Alignment::MiddleLeft, textId);
  vq::RectNode& box = MakePinned(device, "Box", row.gameObject(), {1.0f, 0.5f}, {-style.inset, 0.0f}, style.boxSize);
  AddImage(box, style.boxColour, false);
  vq::RectNode& mark = MakePinned(device, "Checkmark", box.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, style.markSize);
  vq::UiImage& check = AddImage(mark, style.markColour, false);
  auto& toggle = row.gameObject().AddComponent<vq::Toggle>();
  toggle.graphic = vq::Ref<vq::Graphic>(&check);
  return toggle;
}

vq::InputField& MakeTextField(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                              glm::vec2 position, glm::vec2 size, int fontSize, int characterLimit) {
  vq::RectNode& node = MakePinned(device, name, parent, anchor, position, size);
  AddImage(node, kFieldColour, true);
  vq::InputField& field = node.gameObject().AddComponent<vq::InputField>();
  field.characterLimit = characterLimit;
  const glm::vec2 inner = size - glm::vec2(2.0f * kFieldTextInset, 0.0f);
  vq::Text& text = MakeLabel(device, "Text", node.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, inner, fontSize,
                             vq::Text::Alignment::MiddleLeft, "");
  text.colour = kFieldTextColour;
  text.richText = false;  // what the player types is never markup
  vq::Text& placeholder = MakeLabel(device, "Placeholder", node.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, inner,
                                    fontSize, vq::Text::Alignment::MiddleLeft, "");
  placeholder.colour = kPlaceholderColour;
  field.textComponent = text;
  field.placeholder = placeholder;
  return field;
}

// Four thin bars around the selected control.
vq::RectNode& MakeHighlight(vq::Device& device, vq::GameObject& root, glm::vec4 colour, float thickness) {
  vq::RectNode& frame = MakePinned(device, "Highlight", root, {0.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 10.0f});
  const float k = thickness;
  struct Bar {
    glm::vec2 min, max;
    glm::vec2 offsetMin, offsetMax;
  };
  for (const Bar& b : {Bar{{0, 0}, {1, 0}, {0, 0}, {0, k}}, Bar{{0, 1}, {1, 1}, {0, -k}, {0, 0}},
                       Bar{{0, 0}, {0, 1}, {0, 0}, {k, 0}}, Bar{{1, 0}, {1, 1}, {-k, 0}, {0, 0}}}) {
    vq::RectNode& bar = device.CreateObject("Bar", &frame.gameObject()).AddComponent<vq::RectNode>();
    bar.SetAnchors(b.min, b.max);
    bar.SetOffsetMin(b.offsetMin);
    bar.SetOffsetMax(b.offsetMax);
    AddImage(bar, colour, false);
  }
  frame.gameObject().SetActive(false);
  return frame;
}

}  // namespace velquor::widgets
