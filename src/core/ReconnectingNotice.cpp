#include "core/ReconnectingNotice.hpp"

#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void ReconnectingNotice::Update() {
  vq::GameObject* shown = banner.get();
  if (!shown) return;
  const bool reconnecting =
      vq::NetworkManager::Of(device()).rejoinState() == vq::NetworkManager::RejoinState::Reconnecting;
  if (shown->activeSelf() != reconnecting) shown->SetActive(reconnecting);
}

}  // namespace velquor
