#pragma once
// What the game does with the player's stored choices as soon as it starts, whether
// or not the settings and cloud panels are ever opened: the settings are applied (the
// mixer, the shadows and the shake, vibration and joystick flags), the stored skin is
// the one a match announces, and a player who signed in to the cloud before is signed
// in again (then a save owed since the last round is written).
//
// The menu calls it on each of its loads, and the game scene for runs that skip the
// menu; the settings and the skin are applied once per run, the cloud is looked at on
// every call.
namespace vq {
class Device;
}

namespace velquor {

void ProgressionStartUp(vq::Device& device);

}  // namespace velquor
