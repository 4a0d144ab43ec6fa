#pragma once
// The game scene's fight feedback on the screen: a canvas with the edges' hurt flash
// (HurtFeedback), and one above the world's labels with the damage numbers and the
// pickup popups, every value in CombatHudLayout.hpp.
namespace vq {
class Device;
}

namespace velquor {

void BuildCombatHud(vq::Device& device);

}  // namespace velquor
