#pragma once
// Stand-ins for the game scene and the vehicle template, used by the headless host
// and join modes until the real game scene exists. They exercise the whole network
// path: a scene object with replicated state, and one vehicle per player whose
// owner sends its driving stick to the host every frame as a command.
#include <glm/glm.hpp>

#include "platform/net/NetworkBehaviour.hpp"

namespace vq {
class Device;
}

namespace velquor::app {

inline constexpr const char* kPlaceholderOnlineScene = "PlaceholderArena";
inline constexpr const char* kPlaceholderOfflineScene = "PlaceholderMenu";
inline constexpr const char* kPlaceholderVehicleTemplate = "PlaceholderVehicle";

// Scene object: the host counts whole seconds of match time into `matchSeconds`.
class PlaceholderMatchClock : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "PlaceholderMatchClock"; }
  vq::SyncVar<int> matchSeconds{*this, 0, "matchSeconds"};

  void Update() override;

 private:
  float elapsed_ = 0.0f;
};

// On each vehicle: the owner's stick reaches the host by command and every device
// by `syncInput`.
class PlaceholderDriver : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "PlaceholderDriver"; }
  vq::SyncVar<glm::vec2> syncInput{*this, 0, "syncInput"};

  void CmdSyncInput(glm::vec2 value) { SendCommand("CmdSyncInput", value); }
  void SetUpRemoteCalls(vq::RemoteCalls& calls) const override {
    calls.Command("CmdSyncInput", &PlaceholderDriver::OnCmdSyncInput);
  }

  void Update() override;

  // Commands the host has run on this vehicle.
  long commandsApplied = 0;

 private:
  void OnCmdSyncInput(glm::vec2 value);
};

// Registers the placeholder scenes and the vehicle template on `device`.
void RegisterPlaceholderNetContent(vq::Device& device);

}  // namespace velquor::app
