#pragma once
// The host's heartbeat. The host puts `timeOut` back to one frame time every frame, so
// it travels at every sync; every device adds its own frame time, so on a device that
// hears nothing from its host the value grows. After 2 seconds of silence the device
// counts as disconnected: it shows the wifi-error icon and holds its fire (and later
// its pickups and enemy contact) until the next heartbeat arrives.
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class LostConnection : public vq::NetworkBehaviour {
 public:
  static constexpr float kSilenceSeconds = 2.0f;
  static constexpr float kIconAlpha = 0.9f;
  static constexpr float kIconFadeRate = 3.0f;  // alpha per second

  std::string_view networkClassName() const override { return "LostConnection"; }
  // The scene's heartbeat, set on its first frame.
  static vq::Ref<LostConnection>& instance();

  vq::Ref<vq::UiImage> wifiError;
  bool lostConnection = false;  // this device's view, not replicated
  vq::SyncVar<float> timeOut{*this, 0, "timeOut"};

  void Start() override;
  void Update() override;
};

}  // namespace velquor
