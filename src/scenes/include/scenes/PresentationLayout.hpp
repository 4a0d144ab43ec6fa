#pragma once
// Every tuning value of how players are shown: the name label above each vehicle and
// the teammate indicators on the heads-up canvas.
#include <glm/glm.hpp>

namespace velquor::presentation {

// The name label: a world-space canvas above the revive bar, turned each frame to
// face the way the camera looks. Heights and scales are for the game camera's
// distance (about 22 units, some 22 pixels a unit of height at 1280x720): from the
// vehicle up, a downed player's revive marker with its caption, the revive bar and
// its figure, then the name, none over another.
inline constexpr glm::vec3 kNameCanvasPosition{0.0f, 5.1f, 0.0f};
inline constexpr glm::vec2 kNameCanvasSize{400.0f, 60.0f};  // canvas units
inline constexpr float kNameCanvasScale = 0.019f;           // world units per canvas unit
inline constexpr int kNameFontSize = 26;
inline constexpr glm::vec2 kNameSize{100.0f, 36.0f};  // the width follows the name...
inline constexpr float kNameMaxWidth = 300.0f;        // ...up to this; a longer one ends with "…"
inline constexpr glm::vec4 kNameColour{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kNamePanelColour{0.0f, 0.0f, 0.0f, 0.45f};

// Teammate indicators: one per player slot, under the heads-up canvas.
inline constexpr int kIndicatorCount = 4;
inline constexpr glm::vec3 kIndicatorOffset{0.0f, 1.0f, 0.0f};  // on the vehicle: its caption clears the revive bar
inline constexpr glm::vec2 kIndicatorSize{64.0f, 64.0f};
inline constexpr glm::vec2 kArrowSize{34.0f, 44.0f};
inline constexpr glm::vec2 kReviveSize{44.0f, 44.0f};
inline constexpr glm::vec2 kReviveTextSize{120.0f, 28.0f};
inline constexpr glm::vec2 kReviveTextPosition{0.0f, 36.0f};
inline constexpr int kReviveFontSize = 20;
inline constexpr const char* kReviveCaptionId = "game_revive";  // "REVIVE"

}  // namespace velquor::presentation
