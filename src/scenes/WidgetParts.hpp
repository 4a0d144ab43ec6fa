#pragma once
// Small builders for UI widgets under a canvas: a rect node anchored (and pivoted) at
// one point, an image, a text label. Used by the templates that draw widgets of their
// own (the revive bar above a vehicle, the wifi-error icon, the wave banner).
#include <string>

#include <glm/glm.hpp>

#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

namespace vq {
class Device;
class GameObject;
}  // namespace vq

namespace velquor::widgets {

vq::RectNode& Node(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size);
// Images and labels here only show: they never catch pointers.
vq::UiImage& Image(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, glm::vec4 colour, const std::string& sprite = "");
vq::Text& Label(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                glm::vec2 position, glm::vec2 size, int fontSize, vq::Text::Alignment alignment);
// A coin, the sign beside every amount of money: a disc with a "$" on it.
vq::UiImage& Coin(vq::Device& device, vq::GameObject& parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                  glm::vec4 colour, glm::vec4 markColour, int fontSize);

}  // namespace velquor::widgets
