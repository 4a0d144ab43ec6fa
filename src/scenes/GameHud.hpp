#pragma once
// The game scene's screen-space widgets: the heads-up canvas with its UIReferences,
// the waiting banner's look, and the two on-screen sticks held by JoystickInstance.
// Their places, sizes and colours are in GameHudLayout.hpp.
namespace vq {
class Device;
class GameObject;
class Text;
}  // namespace vq

namespace velquor {

// Builds the heads-up canvas and the sticks into the current scene.
void BuildGameHud(vq::Device& device);
// The waiting banner's widgets under the heads-up canvas, onto `banner`.
vq::Text& BuildWaitingBannerLook(vq::Device& device, vq::GameObject& banner);

}  // namespace velquor
