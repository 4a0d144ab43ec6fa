#pragma once
// The enemy templates "Baby", "Normal" and "Giant" (tag "Enemy"): nav agent, body,
// capsule, a model that rises and sinks, a procedurally animated look, dust, frozen
// and poison effects, sounds, and a server-authority SyncTransform.
namespace vq {
class Device;
}

namespace velquor {

void RegisterEnemyTemplates(vq::Device& device);

}  // namespace velquor
