#pragma once
// Every place, size and colour of what the game scene shows of the fight on the
// screen: the red flash at the edges when the local vehicle is hurt, the camera's
// kick, the low-health pulse, the damage numbers and the pickup popups. Sizes are in
// canvas units of the heads-up canvas's reference resolution.
#include <glm/glm.hpp>

namespace velquor::combat_hud {

// Under the heads-up canvas (its bars stay clear of the flash), over the world.
inline constexpr int kSortingOrder = -1;

// The edges' flash: the deepest red for the biggest losses.
inline constexpr glm::vec4 kFlashColour{0.9f, 0.05f, 0.03f, 0.0f};
inline constexpr float kFlashSeconds = 0.45f;
inline constexpr float kFlashAlpha = 0.35f;
inline constexpr float kFlashAlphaPerPoint = 0.02f;
inline constexpr float kFlashAlphaMost = 0.8f;
// The kick: a short, sharp shake.
inline constexpr float kKickMagnitude = 2.5f;
inline constexpr float kKickRoughness = 12.0f;
inline constexpr float kKickFadeIn = 0.02f;
inline constexpr float kKickFadeOut = 0.3f;
inline constexpr const char* kHurtSound = "Hurt";
inline constexpr float kHurtVolume = 0.7f;
// At or below 30 % the health bar pulses twice a second towards a pale red.
inline constexpr float kLowHealth = 0.3f;
inline constexpr float kPulsesPerSecond = 2.0f;
inline constexpr glm::vec4 kPulseColour{1.0f, 0.75f, 0.6f, 1.0f};

// A floating label: its rectangle and font, its time on screen and how it rises.
struct LabelStyle {
  int count;  // labels in the pool
  glm::vec2 size;
  int fontSize;
  float seconds;
  float rise;  // world units
  float fadeFrom;
  float pop;
};
inline constexpr LabelStyle kDamageNumbers{16, {140.0f, 40.0f}, 26, 0.75f, 1.2f, 0.55f, 1.5f};
inline constexpr LabelStyle kPickupPopup{3, {520.0f, 84.0f}, 30, 1.8f, 1.6f, 0.7f, 1.25f};
inline constexpr glm::vec3 kPopupOffset{0.0f, 2.2f, 0.0f};  // over the vehicle
inline constexpr glm::vec2 kShadowOffset{2.0f, -2.0f};

}  // namespace velquor::combat_hud
