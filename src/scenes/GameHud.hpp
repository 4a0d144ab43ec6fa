#pragma once
// The game scene's screen-space widgets: the heads-up canvas with its UIReferences,
// the waiting banner's look, and the two on-screen sticks held by JoystickInstance.
namespace vq {
class Device;
class GameObject;
class Text;
}  // namespace vq

namespace velquor {

struct GameHudLayout {
  static constexpr float kReferenceWidth = 1280.0f;
  static constexpr float kReferenceHeight = 720.0f;
  static constexpr float kStickBaseSize = 220.0f;  // canvas units across
  static constexpr float kStickKnobSize = 90.0f;
  static constexpr float kStickHandleLimit = 1.0f;
  // Where a stick's base rests before the first touch (it then follows the finger).
  static constexpr float kStickRestInset = 200.0f;
};

// Builds the heads-up canvas and the sticks into the current scene.
void BuildGameHud(vq::Device& device);
// The waiting banner's widgets under the heads-up canvas, onto `banner`.
vq::Text& BuildWaitingBannerLook(vq::Device& device, vq::GameObject& banner);

}  // namespace velquor
