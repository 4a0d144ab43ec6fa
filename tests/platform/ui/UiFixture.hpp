#pragma once
// A device with a 1280x720 screen and helpers to build widget trees on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiImage.hpp"

namespace vq::test {

class UiFixture : public ::testing::Test {
 protected:
  Device dev{"ui"};
  Device::Scope scope{dev};

  UiFixture() { Screen::Of(dev).SetSize({1280.0f, 720.0f}); }

  Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject& o = dev.CreateObject(name);
    Canvas& c = o.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
  }

  // A node pinned at `position` (pixels from the parent's lower-left corner when the
  // pivot and anchors are at the lower left).
  RectNode& MakeNode(const std::string& name, GameObject& parent, glm::vec2 position, glm::vec2 size) {
    GameObject& o = dev.CreateObject(name, &parent);
    RectNode& r = o.AddComponent<RectNode>();
    r.SetAnchors({0, 0}, {0, 0});
    r.pivot = {0, 0};
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
  }

  // A node with an image that catches pointers.
  RectNode& MakeImage(const std::string& name, GameObject& parent, glm::vec2 position, glm::vec2 size) {
    RectNode& r = MakeNode(name, parent, position, size);
    r.gameObject().AddComponent<UiImage>();
    return r;
  }
};

}  // namespace vq::test
