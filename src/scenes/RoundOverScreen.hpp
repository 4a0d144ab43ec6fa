#pragma once
// The game scene's round-over screen: the DeathMenu with its leaderboard, the wave
// reached, the reward and the way home. Its tuning is in MenuLayout.hpp.
namespace vq {
class Device;
}

namespace velquor {

// Builds it into the game scene, after the heads-up display and the pause button
// (it fades them out at the round's end).
void BuildRoundOverScreen(vq::Device& device);

}  // namespace velquor
