#pragma once
// The game scene and everything the game registers on a device: object templates,
// scenes and the session settings that tie them to the networking layer.
#include "platform/net/NetworkManager.hpp"

namespace vq {
class Device;
}

namespace velquor {

struct GameSceneLayout {
  static constexpr const char* kSceneName = "Game";
  static constexpr const char* kMenuSceneName = "Menu";
  // The follow camera: where the rig sits relative to the vehicle, and its damping.
  static constexpr glm::vec3 kCameraOffset{0.0f, 0.0f, 0.0f};
  // The point above the vehicle that buildings must not hide from the camera.
  static constexpr glm::vec3 kOcclusionOffset{0.0f, 0.8f, 0.0f};
  static constexpr glm::vec3 kCameraLocalPosition{0.0f, 15.0f, -11.0f};
  static constexpr float kCameraPitchDegrees = 54.0f;
  static constexpr float kCameraFieldOfView = 50.0f;
  static constexpr float kCameraStartDamping = 0.6f;
  static constexpr float kCameraDamping = 0.12f;
  static constexpr float kMusicVolume = 0.35f;
  // Seconds a dropped device's vehicle waits, parked, for the device to come back.
  static constexpr float kRejoinSeconds = 30.0f;
};

// Registers the templates and scenes of the game on `device`.
void RegisterGameContent(vq::Device& device);
// Builds the game scene into the device (what loading the scene runs).
void BuildGameScene(vq::Device& device);
// The session manager's settings for the game: online scene, vehicle template and
// distinct start poses.
void ConfigureGameSession(vq::NetworkManager& net);

}  // namespace velquor
