/*
 * Shows the banner for as long as the network manager reports that it is reconnecting.
 */
#include "core/ReconnectingNotice.hpp"

#include "core/LostConnection.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void ReconnectingNotice::Update() {
  const bool reconnecting =
      vq::NetworkManager::Of(device()).rejoinState() == vq::NetworkManager::RejoinState::Reconnecting;
  if (vq::GameObject* shown = banner.get(); shown && shown->activeSelf() != reconnecting)
    shown->SetActive(reconnecting);
  // Outside a reconnect the icon's colour is left alone, so whatever else sets it keeps control.
  if (vq::UiImage* wifi = icon.get(); wifi && reconnecting)
    wifi->colour = glm::vec4(1.0f, 1.0f, 1.0f, LostConnection::kIconAlpha);
}

}  // namespace velquor
