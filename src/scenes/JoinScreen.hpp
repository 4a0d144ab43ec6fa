#pragma once
// The join screen's server list with its windows, the join warnings and the list
// entry's template. Tuning in JoinScreenLayout.hpp.
#include <glm/glm.hpp>

namespace vq {
class Device;
class GameObject;
}  // namespace vq

namespace velquor {

void RegisterServerEntryTemplate(vq::Device& device);
// The list into the join screen `join`; its windows, the join warnings (with
// DisconnectException) and the ServersList itself on the menu canvas `root`.
void BuildJoinScreen(vq::Device& device, vq::GameObject& root, vq::GameObject& join);
// The create screen's line with this host's own address and game port, its middle at
// `position` from the screen's middle.
void BuildHostAddress(vq::Device& device, vq::GameObject& create, glm::vec2 position);
// The same under the game's waiting banner, on the host while it waits for players.
void BuildWaitingHostAddress(vq::Device& device, vq::GameObject& banner);

}  // namespace velquor
