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
  // High and far enough that a Baby stays more than 30 pixels across at 1280x720
  // within 10 units of the vehicle, which sits a little below the middle of the view
  // so more of the arena ahead shows (about 24 units ahead, 8 behind). The round's end
  // lifts the rig from here to a height of 38.
  static constexpr glm::vec3 kCameraLocalPosition{0.0f, 18.0f, -12.5f};
  static constexpr float kCameraPitchDegrees = 51.0f;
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
