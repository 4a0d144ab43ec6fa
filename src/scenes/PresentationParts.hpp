#pragma once
// How each player is shown: the name label and the skin on the vehicle, and the
// teammate indicators on the heads-up canvas. Tuning in PresentationLayout.hpp.
#include <vector>

#include "platform/runtime/Ref.hpp"

namespace vq {
class Device;
class GameObject;
}  // namespace vq

namespace velquor {

class TeammateIndicator;

// Adds PlayerName (with its label canvas) and PlayerSkin (painting the body, axle,
// turret and wheels) to a vehicle whose looks are built.
void BuildPlayerPresentation(vq::GameObject& vehicle, float syncInterval);
// The indicators under the heads-up canvas "HUD", hidden until the match state
// shows them, in slot order.
std::vector<vq::Ref<TeammateIndicator>> BuildTeammateIndicators(vq::Device& device);

}  // namespace velquor
