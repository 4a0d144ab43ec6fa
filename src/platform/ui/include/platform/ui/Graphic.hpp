#pragma once
// Base of the drawn widgets (images and text labels): a colour, and whether the
// widget catches pointers (`raycastTarget`). A graphic needs a RectNode on the same
// object for its place; without one it is neither drawn nor hit.
#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"

namespace vq {

class RectNode;

class Graphic : public Component {
 public:
  glm::vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;

  RectNode* rect() const;
};

}  // namespace vq
