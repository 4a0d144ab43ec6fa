#pragma once
// The game scene's heartbeat: a networked object with LostConnection and its
// wifi-error icon on a canvas of its own.
namespace vq {
class Device;
}

namespace velquor {

void BuildLostConnection(vq::Device& device);

}  // namespace velquor
