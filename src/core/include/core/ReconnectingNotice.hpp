#pragma once
// "Reconnecting..." and the wifi-error icon on screen while this device has lost its
// host and keeps trying to get back into the match (the networking layer's
// reconnecting state). It sits on an
// object of its own, outside the networked heartbeat, because a reconnecting client
// holds the scene's networked objects inactive until the host speaks again.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class ReconnectingNotice : public vq::Component {
 public:
  vq::Ref<vq::GameObject> banner;  // shown only while reconnecting
  // The heartbeat's wifi-error icon, held shown while reconnecting: the heartbeat that
  // drives it otherwise is one of the networked objects held inactive meanwhile.
  vq::Ref<vq::UiImage> icon;

  void Update() override;
};

}  // namespace velquor
