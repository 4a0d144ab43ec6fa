#pragma once
// Every tuning value of a vehicle's health and revive pieces: the cap, the revive
// zone, the bar and text floating above the vehicle, the smoke and the sounds.
#include <glm/glm.hpp>

namespace velquor::revive {

inline constexpr int kMaxHealth = 100;  // the template starts at full health

// The zone reaches past the squared distance that counts (32, about 5.66 units), so
// the distance test decides at its edge.
inline constexpr float kZoneRadius = 6.0f;
inline constexpr const char* kZoneName = "ReviveZone";

// The world-space canvas above the vehicle, turned to face the game camera, sized for
// its distance (about 22 units).
inline constexpr glm::vec3 kCanvasPosition{0.0f, 3.8f, 0.0f};
inline constexpr float kCanvasPitchDegrees = 51.0f;     // the game camera's pitch
inline constexpr glm::vec2 kCanvasSize{200.0f, 60.0f};  // canvas units
inline constexpr float kCanvasScale = 0.019f;           // world units per canvas unit
inline constexpr glm::vec2 kBarSize{160.0f, 18.0f};
inline constexpr glm::vec2 kBarPosition{0.0f, -12.0f};
inline constexpr glm::vec2 kTextSize{120.0f, 28.0f};
inline constexpr glm::vec2 kTextPosition{0.0f, 14.0f};
inline constexpr int kTextFontSize = 26;
inline constexpr glm::vec3 kBarBackColour{0.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kBarFillColour{0.35f, 0.9f, 0.45f};

// Smoke while down.
inline constexpr glm::vec3 kSmokePosition{0.0f, 0.9f, 0.0f};
inline constexpr float kSmokeRate = 16.0f;
inline constexpr float kSmokeLifetime = 1.4f;
inline constexpr float kSmokeSpeed = 1.1f;
inline constexpr float kSmokeSize = 0.5f;
inline constexpr float kSmokeEndSize = 1.1f;
inline constexpr glm::vec4 kSmokeColour{0.25f, 0.25f, 0.27f, 0.7f};

inline constexpr const char* kDownSound = "Hit";
inline constexpr const char* kReviveSound = "PickupChime";

}  // namespace velquor::revive
