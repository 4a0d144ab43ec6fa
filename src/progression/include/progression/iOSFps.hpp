#pragma once
// Caps the frame rate at 60 on iPhones; on every other platform it does nothing (the
// window keeps to the display's own rate there).
#include "platform/runtime/Component.hpp"

namespace velquor {

class iOSFps : public vq::Component {
 public:
  static constexpr int kTargetFrameRate = 60;
  void Awake() override;
};

}  // namespace velquor
