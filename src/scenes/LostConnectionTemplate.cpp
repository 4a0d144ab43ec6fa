#include "LostConnectionTemplate.hpp"

#include "GameHud.hpp"
#include "WidgetParts.hpp"
#include "core/LostConnection.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/LostConnectionLayout.hpp"

namespace velquor {

void BuildLostConnection(vq::Device& device) {
  vq::GameObject& object = device.CreateObject(heartbeat::kObjectName);
  object.AddComponent<vq::NetworkIdentity>();
  auto& canvas = object.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {GameHudLayout::kReferenceWidth, GameHudLayout::kReferenceHeight};
  canvas.sortingOrder = heartbeat::kCanvasOrder;
  // Hidden until the host goes quiet: only its alpha is driven.
  vq::UiImage& icon = widgets::Image(device, "WifiError", object, {0.5f, 1.0f}, heartbeat::kIconPosition,
                                     heartbeat::kIconSize, {1.0f, 1.0f, 1.0f, 0.0f}, heartbeat::kIconSprite);
  auto& heartbeatBehaviour = object.AddComponent<LostConnection>();
  heartbeatBehaviour.wifiError = icon;
  heartbeatBehaviour.syncInterval = heartbeat::kSyncInterval;
}

}  // namespace velquor
