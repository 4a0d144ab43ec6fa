#pragma once
// The first start's frame-rate test: for about a second it samples the frame rate,
// and on a device that averages below 35 frames per second it switches shadows off.
// It runs once per installation ("FirstTime"), even when cut short.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Routine.hpp"

namespace velquor {

class AutoQuality : public vq::Component {
 public:
  static constexpr int kMinimumFps = 35;
  static constexpr float kSampleInterval = 0.1f;
  static constexpr float kTestSeconds = 1.0f;

  void Start() override;

 private:
  vq::Routine Lifetime();
};

}  // namespace velquor
