/*
 * Makes UI widgets as child objects, each builder resting on the one before: Node creates the
 * object and its rect, Image and Label add one component to such a node, and Coin puts a Label
 * inside an Image. Each returns a reference to the component it made, so the caller can go on
 * adjusting it.
 */
#include "WidgetParts.hpp"

#include "platform/runtime/Device.hpp"
#include "platform/runtime/GameObject.hpp"

namespace velquor::widgets {

vq::RectNode& Node(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size) {
  vq::GameObject& o = device.CreateObject(name, &parent);
  vq::RectNode& r = o.AddComponent<vq::RectNode>();
  r.SetAnchors(anchor, anchor);
  // The pivot follows the anchor, so a widget at {1, 1} has its own top right corner placed there
  // and needs negative offsets to move inwards. A caller wanting another pivot sets it afterwards,
  // as BuildWaveHud does.
  r.pivot = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

vq::UiImage& Image(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, glm::vec4 colour, const std::string& sprite) {
  vq::UiImage& image = Node(device, name, parent, anchor, position, size).gameObject().AddComponent<vq::UiImage>();
  image.colour = colour;
  image.sprite = sprite;
  image.raycastTarget = false;
  return image;
}

vq::Text& Label(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                glm::vec2 position, glm::vec2 size, int fontSize, vq::Text::Alignment alignment) {
  // The string and its colour are left for the caller to set, as Coin does.
  vq::Text& text = Node(device, name, parent, anchor, position, size).gameObject().AddComponent<vq::Text>();
  text.fontSize = fontSize;
  text.alignment = alignment;
  text.raycastTarget = false;
  return text;
}

vq::UiImage& Coin(vq::Device& device, vq::GameObject& parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                  glm::vec4 colour, glm::vec4 markColour, int fontSize) {
  vq::UiImage& coin = Image(device, "Coin", parent, anchor, position, size, colour, "circle");
  // A child of the disc with the same size and centre, so the sign sits in its middle and moves
  // with it.
  vq::Text& mark = Label(device, "Mark", coin.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, size, fontSize,
                         vq::Text::Alignment::MiddleCenter);
  mark.text = "$";
  mark.colour = markColour;
  return coin;
}

}  // namespace velquor::widgets
