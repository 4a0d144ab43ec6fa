#pragma once
// Every tuning value of the game scene's screen-space widgets in one place: the
// canvases, the heads-up bars and labels, the wave banner, the waiting banner and the
// two floating sticks. Positions and sizes are in canvas units of the reference
// resolution; a widget's anchor is also its pivot, so a position is the offset of that
// corner (or centre) from the same point of its parent. Canvas y grows upwards.
#include <glm/glm.hpp>

#include "platform/ui/Text.hpp"

namespace velquor::hud {

// ---------------------------------------------------------------- canvases
// Every canvas scales to the window from this size.
inline constexpr glm::vec2 kReferenceResolution{1280.0f, 720.0f};
// Drawing order: the waiting banner over the heads-up canvas, the sticks over both.
// Labels hung in the world (names, revive bars, enemy bars) go under all of them, so
// a vehicle near the screen's edge never covers the health bar or the counters.
inline constexpr int kWorldLabelsSortingOrder = -1;
inline constexpr int kHudSortingOrder = 0;
inline constexpr int kWaitingBannerSortingOrder = 5;
inline constexpr int kSticksSortingOrder = 10;

// ---------------------------------------------------------------- anchors
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kTopCentre{0.5f, 1.0f};
inline constexpr glm::vec2 kCentre{0.5f, 0.5f};
inline constexpr glm::vec2 kBottomCentre{0.5f, 0.0f};
inline constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 kBottomRight{1.0f, 0.0f};

// ---------------------------------------------------------------- heads-up bars
// A bar is drawn twice at the same place: a dark back, and the fill over it.
struct BarRow {
  glm::vec2 position;  // from the top-left corner
  glm::vec4 colour;
};
inline constexpr glm::vec2 kBarSize{260.0f, 22.0f};
inline constexpr glm::vec4 kBarBackColour{0.0f, 0.0f, 0.0f, 0.45f};
inline constexpr BarRow kHealthBar{{24.0f, -24.0f}, {0.85f, 0.2f, 0.2f, 1.0f}};
inline constexpr BarRow kBulletBar{{24.0f, -56.0f}, {0.95f, 0.8f, 0.2f, 1.0f}};

// ---------------------------------------------------------------- plates
// Dark plates behind the two corner groups, so the white labels read over a bright
// wall or the sky: the bars at the top left, the counters at the top right.
inline constexpr glm::vec2 kBarsPlatePosition{12.0f, -12.0f};       // from the top-left corner
inline constexpr glm::vec2 kBarsPlateSize{400.0f, 78.0f};           // clear of the pause button in a narrow view
inline constexpr glm::vec2 kCountersPlatePosition{-12.0f, -12.0f};  // from the top-right corner
inline constexpr glm::vec2 kCountersPlateSize{300.0f, 78.0f};
inline constexpr glm::vec4 kPlateColour{0.0f, 0.0f, 0.0f, 0.3f};

// ---------------------------------------------------------------- heads-up labels
struct TextRow {
  glm::vec2 anchor;  // also the pivot
  glm::vec2 position;
  glm::vec2 size;
  int fontSize;  // canvas units
  vq::Text::Alignment alignment;
};
// The bar labels sit just right of their bar, centred on it vertically.
inline constexpr TextRow kHealthText{kTopLeft, {292.0f, -20.0f}, {120.0f, 30.0f}, 22, vq::Text::Alignment::MiddleLeft};
inline constexpr TextRow kBulletText{kTopLeft, {292.0f, -52.0f}, {120.0f, 30.0f}, 22, vq::Text::Alignment::MiddleLeft};
// The wave and the enemies left, in the top-right corner: each counter (":3") starts
// where its word ends, so they read "Round:3" and "Enemies:12".
inline constexpr float kCounterLeft = -110.0f;  // from the right edge
inline constexpr TextRow kWaveText{kTopRight, {-24.0f, -20.0f}, {86.0f, 34.0f}, 26, vq::Text::Alignment::MiddleLeft};
inline constexpr TextRow kWaveWord{
    kTopRight, {kCounterLeft, -20.0f}, {220.0f, 34.0f}, 26, vq::Text::Alignment::MiddleRight};
inline constexpr TextRow kEnemiesText{kTopRight, {-24.0f, -56.0f}, {86.0f, 30.0f}, 22, vq::Text::Alignment::MiddleLeft};
inline constexpr TextRow kEnemiesWord{
    kTopRight, {kCounterLeft, -56.0f}, {220.0f, 30.0f}, 22, vq::Text::Alignment::MiddleRight};
inline constexpr const char* kWaveWordId = "menu_round";
inline constexpr const char* kEnemiesWordId = "hud_enemies";

// ---------------------------------------------------------------- wave banner
// Pops up when a wave begins ("Round 3"): grows in, holds, shrinks away. Its middle,
// from the bottom centre: between the sticks and above the first match's hint, below
// the vehicle the camera follows and the names above it (vehicles further north show
// theirs up under the counters).
inline constexpr glm::vec2 kWaveBannerPosition{0.0f, 166.0f};
inline constexpr glm::vec2 kWaveBannerSize{420.0f, 70.0f};
inline constexpr float kWaveBannerHiddenSeconds = 0.1f;
inline constexpr float kWaveBannerShowSeconds = 2.0f;
// The share of the show spent growing in (and again shrinking away).
inline constexpr float kWaveBannerRampFraction = 0.15f;

// ---------------------------------------------------------------- waiting banner
// "Waiting for players" under the top edge, a dark panel behind the label.
inline constexpr glm::vec2 kWaitingBannerPosition{0.0f, -110.0f};  // from the top centre
inline constexpr glm::vec2 kWaitingPanelSize{520.0f, 64.0f};
inline constexpr glm::vec4 kWaitingPanelColour{0.0f, 0.0f, 0.0f, 0.55f};
inline constexpr TextRow kWaitingLabel{
    kTopCentre, kWaitingBannerPosition, {500.0f, 60.0f}, 28, vq::Text::Alignment::MiddleCenter};

// ---------------------------------------------------------------- the first match's hint
// How to drive, aim and fire with the controls in use, one control a line, over a dark
// panel at the bottom middle: above a split screen's caption (16 pixels at the view's
// bottom, so above 26 pixels in a quarter view, where a unit is half a pixel) and clear
// of the sticks' resting places in a half-width view; until the first wave is over.
inline constexpr glm::vec2 kHintPosition{0.0f, 52.0f};  // from the bottom centre
inline constexpr glm::vec2 kHintPanelSize{360.0f, 62.0f};
inline constexpr glm::vec4 kHintPanelColour{0.0f, 0.0f, 0.0f, 0.55f};
inline constexpr TextRow kHintLabel{
    kBottomCentre, kHintPosition, {350.0f, 62.0f}, 15, vq::Text::Alignment::MiddleCenter};

// ---------------------------------------------------------------- sticks
// Each stick's touch area is one half of the screen, full height.
inline constexpr glm::vec2 kStickAreaSize{kReferenceResolution.x / 2.0f, kReferenceResolution.y};
inline constexpr float kStickBaseSize = 220.0f;  // canvas units across
inline constexpr float kStickKnobSize = 90.0f;
inline constexpr float kStickHandleLimit = 1.0f;
// Where a stick's base rests before the first touch (it then follows the finger): this
// far in from the area's bottom corner on the screen's edge.
inline constexpr float kStickRestInset = 200.0f;
inline constexpr glm::vec4 kStickAreaColour{1.0f, 1.0f, 1.0f, 0.0f};  // invisible, still touchable
inline constexpr glm::vec4 kStickBaseColour{1.0f, 1.0f, 1.0f, 0.35f};
inline constexpr glm::vec4 kStickKnobColour{1.0f, 1.0f, 1.0f, 0.8f};
inline constexpr const char* kStickSprite = "circle";
// At a desk the mouse aims at the arena's ground under the cursor.
inline constexpr float kDeskAimGroundHeight = 0.0f;

}  // namespace velquor::hud
