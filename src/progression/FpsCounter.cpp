/*
 * Shows the current frame rate on a label, refreshed every _hudRefreshRate seconds of unscaled
 * time, so slowing or pausing the game's time does not affect it.
 */
#include "progression/FpsCounter.hpp"

#include <string>

#include "platform/runtime/Device.hpp"

namespace velquor {

void FpsCounter::Update() {
  const vq::Clock& clock = device().clock();
  const float now = static_cast<float>(clock.unscaledTime());
  if (now <= _timer) return;
  const float frame = clock.unscaledDeltaTime();
  if (vq::Text* label = _fpsText.get())
    label->text = "FPS: " + std::to_string(frame > 0.0f ? static_cast<int>(1.0f / frame) : 0);
  _timer = now + _hudRefreshRate;
}

}  // namespace velquor
