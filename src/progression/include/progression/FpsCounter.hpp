#pragma once
// Shows the frame rate ("FPS: 60") on a label, refreshed every `_hudRefreshRate`
// seconds of real time, also while the game is paused.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class FpsCounter : public vq::Component {
 public:
  vq::Ref<vq::Text> _fpsText;
  float _hudRefreshRate = 1.0f;

  void Update() override;

 private:
  float _timer = 0.0f;
};

}  // namespace velquor
