#pragma once
// A device with a 1280x720 screen and helpers to build widget trees on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiImage.hpp"

namespace vqtest {

class UiFixture : public ::testing::Test {
 protected:
  vq::Device dev{"ui"};
  vq::Device::Scope scope{dev};

  UiFixture() { vq::Screen::Of(dev).SetSize({1280.0f, 720.0f}); }

  vq::Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    vq::GameObject& o = dev.CreateObject(name);
    vq::Canvas& c = o.AddComponent<vq::Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
  }

  // A node pinned at `position` (pixels from the parent's lower-left corner when the
  // pivot and anchors are at the lower left).
  vq::RectNode& MakeNode(const std::string& name, vq::GameObject& parent, glm::vec2 position, glm::vec2 size) {
    vq::GameObject& o = dev.CreateObject(name, &parent);
    vq::RectNode& r = o.AddComponent<vq::RectNode>();
    r.SetAnchors({0, 0}, {0, 0});
    r.pivot = {0, 0};
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
  }

  // A node with an image that catches pointers.
  vq::RectNode& MakeImage(const std::string& name, vq::GameObject& parent, glm::vec2 position, glm::vec2 size) {
    vq::RectNode& r = MakeNode(name, parent, position, size);
    r.gameObject().AddComponent<vq::UiImage>();
    return r;
  }
};

}  // namespace vqtest
