/*
 * Builds the heartbeat and the reconnecting notice as two separate objects, each with its own
 * screen canvas. The networked object carries LostConnection, while the notice object holds the
 * wifi icon and the label and carries ReconnectingNotice. Both behaviours are given the same icon,
 * so a change to how one drives it affects the other.
 */
#include "LostConnectionTemplate.hpp"

#include "GameHudLayout.hpp"
#include "WidgetParts.hpp"
#include "core/LostConnection.hpp"
#include "core/ReconnectingNotice.hpp"
#include "progression/GetTranslate.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/LostConnectionLayout.hpp"

namespace velquor {

void BuildLostConnection(vq::Device& device) {
  vq::GameObject& object = device.CreateObject(heartbeat::kObjectName);
  object.AddComponent<vq::NetworkIdentity>();
  auto& canvas = object.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = hud::kReferenceResolution;
  canvas.sortingOrder = heartbeat::kCanvasOrder;
  // The notice is made without a parent and without a NetworkIdentity, so it does not hang under
  // the networked object.
  vq::GameObject& notice = device.CreateObject(heartbeat::kReconnectingName);
  auto& noticeCanvas = notice.AddComponent<vq::Canvas>();
  noticeCanvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  noticeCanvas.referenceResolution = hud::kReferenceResolution;
  noticeCanvas.sortingOrder = heartbeat::kCanvasOrder;
  // Hidden until the host goes quiet: only its alpha is driven, by the heartbeat and,
  // while the device reconnects, by the notice.
  vq::UiImage& icon = widgets::Image(device, "WifiError", notice, {0.5f, 1.0f}, heartbeat::kIconPosition,
                                     heartbeat::kIconSize, {1.0f, 1.0f, 1.0f, 0.0f}, heartbeat::kIconSprite);
  // The icon lives on the notice's canvas, so it must exist before this reference is set.
  auto& heartbeatBehaviour = object.AddComponent<LostConnection>();
  heartbeatBehaviour.wifiError = icon;
  heartbeatBehaviour.syncInterval = heartbeat::kSyncInterval;

  vq::Text& label =
      widgets::Label(device, "ReconnectingLabel", notice, {0.5f, 1.0f}, heartbeat::kReconnectingPosition,
                     heartbeat::kReconnectingSize, heartbeat::kReconnectingFontSize, vq::Text::Alignment::MiddleCenter);
  auto& translate = label.gameObject().AddComponent<GetTranslate>();
  translate.iD = heartbeat::kReconnectingTextId;
  translate.text = label;
  // The label is switched off only after its translation is wired; ReconnectingNotice gets the
  // whole label object as its banner, not just the text.
  label.gameObject().SetActive(false);
  auto& reconnecting = notice.AddComponent<ReconnectingNotice>();
  reconnecting.banner = vq::Ref<vq::GameObject>(&label.gameObject());
  reconnecting.icon = icon;
}

}  // namespace velquor
