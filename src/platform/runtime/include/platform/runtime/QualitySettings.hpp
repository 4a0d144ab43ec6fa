#pragma once
// The engine's quality switches for one device: the shadow quality and the target
// frame rate. Game code sets them; the windowed runner applies them to the renderer
// and to its frame pacing (a headless device has nothing to apply them to).
namespace vq {

class Device;

struct QualitySettings {
  enum class Shadows { Disable, HardOnly };

  Shadows shadows = Shadows::HardOnly;
  // Frames per second to aim for; 0 leaves the pace to the display.
  int targetFrameRate = 0;

  static QualitySettings& Of(Device& device);
};

}  // namespace vq
