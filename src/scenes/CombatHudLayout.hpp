#pragma once
// Every place, size and colour of what the game scene shows of the fight on the
// screen: the red flash at the edges when the local vehicle is hurt, the camera's
// kick, the low-health pulse, the damage numbers and the pickup popups. Sizes are in
// canvas units of the heads-up canvas's reference resolution.
#include <glm/glm.hpp>

namespace velquor::combat_hud {

// The flash under the heads-up canvas (its bars stay clear of it), over the world; the
// damage numbers and popups over the labels floating in the world (names, revive
// bars), under the banners and the sticks.
inline constexpr int kSortingOrder = -1;
inline constexpr int kLabelsSortingOrder = 1;

// The edges' flash: the deepest red for the biggest losses.
inline constexpr glm::vec4 kFlashColour{0.9f, 0.05f, 0.03f, 0.0f};
inline constexpr float kFlashSeconds = 0.45f;
inline constexpr float kFlashAlpha = 0.3f;
inline constexpr float kFlashAlphaPerPoint = 0.015f;
inline constexpr float kFlashAlphaMost = 0.65f;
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
// A label stands on its point with its lowest line (`fromBelow`, so more lines grow
// upwards) or is centred on it.
struct LabelStyle {
  int count;  // labels in the pool
  glm::vec2 size;
  int fontSize;
  float seconds;
  float rise;  // world units
  float fadeFrom;
  float pop;
  bool fromBelow;
};
inline constexpr LabelStyle kDamageNumbers{16, {140.0f, 40.0f}, 26, 0.75f, 1.2f, 0.55f, 1.5f, false};
inline constexpr LabelStyle kPickupPopup{3, {520.0f, 80.0f}, 30, 1.8f, 0.8f, 0.7f, 1.25f, true};
// Over the vehicle, just clear of what floats above it (a downed player's revive bar,
// the name at 5.1 units; some 22 pixels a unit at 1280x720), rising away from them.
inline constexpr glm::vec3 kPopupOffset{0.0f, 6.0f, 0.0f};
inline constexpr glm::vec2 kShadowOffset{2.0f, -2.0f};

}  // namespace velquor::combat_hud
