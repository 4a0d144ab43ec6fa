#pragma once
// The size in pixels of a device's screen (its window's drawable area). The window
// layer sets it on start and on every resize; headless devices keep the default.
// Screen-space canvases lay out against it.
#include <glm/glm.hpp>

namespace vq {

class Device;

class Screen {
 public:
  static constexpr glm::vec2 kDefaultSize{1280.0f, 720.0f};

  // The current device's screen.
  static Screen& Current();
  static Screen& Of(Device& device);

  glm::vec2 size() const { return size_; }
  float width() const { return size_.x; }
  float height() const { return size_.y; }
  // Sizes below one pixel are raised to one so layouts never divide by zero.
  void SetSize(glm::vec2 pixels);

  // Whether this screen is one view of a window split between several devices (the
  // window layer says so): what helps a lone player find the controls may step back.
  bool splitView() const { return splitView_; }
  void SetSplitView(bool split) { splitView_ = split; }

 private:
  glm::vec2 size_ = kDefaultSize;
  bool splitView_ = false;
};

}  // namespace vq
