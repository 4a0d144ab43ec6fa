#pragma once
// Every tuning value of the menu scene, the start-up logo scene, the loading cover and
// the pause menu in one place: the menu's timings and camera places, the 3D set, and
// the places, sizes and colours of the widgets. Widget positions are canvas units of
// a 1280 x 720 reference; a pinned widget's anchor is also its pivot; y grows upwards.
#include <glm/glm.hpp>

#include "MenuWidgets.hpp"

namespace velquor::menu {

// ---------------------------------------------------------------- drawing order
inline constexpr int kMenuSortingOrder = 20;
inline constexpr int kPauseSortingOrder = 30;
inline constexpr int kCoverSortingOrder = 100;  // the loading cover is over everything

// ---------------------------------------------------------------- timings
// The cover's fades and the menu's fade-in are short, so the menu answers the keys
// soon after the start-up logo (the cover takes no input while it fades).
inline constexpr float kWipeSeconds = 0.35f;          // each half of a wipe (smoothTime)
inline constexpr float kCameraSmoothSeconds = 0.6f;   // cameraSmoothTime
inline constexpr float kCanvasSmoothSeconds = 0.35f;  // canvasSmoothTime
inline constexpr float kCoverFadeSeconds = 0.3f;      // the loading cover's fadeTime
inline constexpr float kPlayInterfaceSeconds = 0.2f;  // the play interface's show and hide

// ---------------------------------------------------------------- the 3D set
inline constexpr glm::vec3 kCameraStart{0.0f, 7.0f, -24.0f};  // startPos: before the fly-in
inline constexpr glm::vec3 kCameraEnd{0.0f, 3.2f, -11.0f};    // endPos: on the main screen
inline constexpr float kCameraPitchDegrees = 10.0f;
inline constexpr float kCameraFieldOfView = 50.0f;
inline constexpr glm::vec3 kLogoPosition{-3.2f, 4.4f, -4.0f};  // for a 16:9 window; narrower slide it in
inline constexpr glm::vec3 kLogoPlateSize{3.2f, 1.0f, 0.2f};
inline constexpr float kShowVehicleYawDegrees = 150.0f;
inline constexpr float kShowVehicleScale = 1.6f;  // the match's vehicle, larger
// The name on the logo plate: a world-space canvas this many units across, scaled down.
inline constexpr glm::vec2 kLogoTitleCanvasSize{300.0f, 60.0f};
inline constexpr float kLogoTitleScale = 0.009f;
inline constexpr int kLogoTitleFontSize = 48;
// The garage's pedestal, a low disc the centred model stands on (its top, then its
// size), and the camera that looks at it.
inline constexpr glm::vec3 kGaragePedestal{30.0f, 0.02f, 0.0f};
inline constexpr float kPedestalSize = 3.6f;
inline constexpr float kPedestalHeight = 0.1f;
inline constexpr glm::vec3 kGarageCamera{30.0f, 2.1f, -5.6f};
inline constexpr float kGarageCameraPitchDegrees = 15.0f;
inline constexpr glm::vec4 kGroundColour{0.47f, 0.62f, 0.36f, 1.0f};
inline constexpr glm::vec4 kLogoColour{0.93f, 0.45f, 0.12f, 1.0f};
inline constexpr glm::vec4 kLogoBarColour{0.98f, 0.93f, 0.85f, 1.0f};
inline constexpr glm::vec4 kPedestalColour{0.55f, 0.5f, 0.45f, 1.0f};

// ---------------------------------------------------------------- anchors
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopCentre{0.5f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kCentre{0.5f, 0.5f};
inline constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 kBottomRight{1.0f, 0.0f};

// ---------------------------------------------------------------- colours and styles
inline constexpr glm::vec4 kShadeColour{0.0f, 0.0f, 0.0f, 0.55f};  // behind a panel
inline constexpr glm::vec4 kPanelColour{0.12f, 0.13f, 0.17f, 0.95f};
inline constexpr glm::vec4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kHighlightColour{1.0f, 0.85f, 0.2f, 1.0f};
inline constexpr float kHighlightThickness = 4.0f;
inline constexpr widgets::ButtonStyle kBigButton{{300.0f, 64.0f}, 28, {0.93f, 0.45f, 0.12f, 1.0f}, kTextColour};
inline constexpr widgets::ButtonStyle kButton{{300.0f, 58.0f}, 26, {0.2f, 0.45f, 0.8f, 1.0f}, kTextColour};
inline constexpr widgets::ButtonStyle kBackButton{{180.0f, 50.0f}, 22, {0.35f, 0.35f, 0.4f, 1.0f}, kTextColour};
inline constexpr widgets::ButtonStyle kStepButton{{64.0f, 58.0f}, 32, {0.2f, 0.45f, 0.8f, 1.0f}, kTextColour};
inline constexpr widgets::ButtonStyle kQuitButton{{300.0f, 58.0f}, 26, {0.35f, 0.35f, 0.4f, 1.0f}, kTextColour};

// ---------------------------------------------------------------- main screen
inline constexpr glm::vec2 kNameLabelPosition{32.0f, -180.0f};  // from the top-left corner, below the logo
inline constexpr glm::vec2 kNameLabelSize{110.0f, 48.0f};
inline constexpr glm::vec2 kNameFieldPosition{146.0f, -180.0f};
inline constexpr glm::vec2 kNameFieldSize{300.0f, 48.0f};
inline constexpr int kNameFontSize = 24;
inline constexpr int kNameCharacterLimit = 16;
// The right-hand column, from the right edge's middle, top to bottom.
inline constexpr float kColumnX = -48.0f;
inline constexpr float kColumnTop = 150.0f;
inline constexpr float kColumnStep = 80.0f;
inline constexpr glm::vec2 kRightMiddle{1.0f, 0.5f};

// ---------------------------------------------------------------- panels
// The play interface's panel holds the four screens (mode select, multiplayer options,
// create, join), each with its title at the top and Back at the bottom.
inline constexpr glm::vec2 kPlayPanelSize{560.0f, 500.0f};
inline constexpr glm::vec2 kPopupSize{520.0f, 220.0f};
inline constexpr glm::vec2 kPanelTitlePosition{0.0f, -24.0f};  // from the panel's top centre
inline constexpr glm::vec2 kPanelTitleSize{480.0f, 48.0f};
inline constexpr int kTitleFontSize = 32;
inline constexpr int kBodyFontSize = 24;
// Panel buttons stack down from the panel's middle.
inline constexpr float kPanelButtonTop = 70.0f;
inline constexpr float kPanelButtonStep = 74.0f;
inline constexpr glm::vec2 kPanelBackPosition{0.0f, 24.0f};  // from the panel's bottom centre
inline constexpr glm::vec2 kBottomCentre{0.5f, 0.0f};
// The create screen, top to bottom from the panel's middle: the player count between
// its two steps, the create button, the two switches side by side, this host's address.
inline constexpr float kCountRowY = 110.0f;
inline constexpr glm::vec2 kCountLabelSize{220.0f, 58.0f};
inline constexpr float kCountStepX = 150.0f;
inline constexpr float kCreateButtonY = 30.0f;
inline constexpr float kSwitchRowY = -50.0f;
inline constexpr float kSwitchStepX = 132.0f;  // either side of the middle
inline constexpr widgets::SwitchStyle kCreateSwitch{{254.0f, 48.0f},
                                                    20,
                                                    {1.0f, 1.0f, 1.0f, 0.08f},
                                                    {1.0f, 1.0f, 1.0f, 0.25f},
                                                    {0.93f, 0.45f, 0.12f, 1.0f},
                                                    {30.0f, 30.0f},
                                                    {20.0f, 20.0f},
                                                    10.0f};
inline constexpr float kHostAddressY = -112.0f;
inline constexpr glm::vec2 kAddressFieldSize{360.0f, 52.0f};
inline constexpr int kAddressCharacterLimit = 64;
// The upgrade-and-customize screen's Back, from the bottom-left corner.
inline constexpr glm::vec2 kGarageBackPosition{32.0f, 32.0f};

// ---------------------------------------------------------------- loading cover and logo scene
inline constexpr glm::vec4 kCoverColour{0.06f, 0.07f, 0.1f, 1.0f};
inline constexpr glm::vec2 kCoverLogoSize{900.0f, 140.0f};
inline constexpr int kCoverLogoFontSize = 96;
inline constexpr glm::vec4 kLogoSceneColour{0.93f, 0.45f, 0.12f, 1.0f};
inline constexpr glm::vec2 kLogoSubtitlePosition{0.0f, -90.0f};
inline constexpr int kLogoSubtitleFontSize = 28;

// ---------------------------------------------------------------- pause
inline constexpr glm::vec2 kPauseButtonPosition{0.0f, -16.0f};  // from the top centre
inline constexpr widgets::ButtonStyle kPauseButton{{64.0f, 52.0f}, 26, {0.0f, 0.0f, 0.0f, 0.45f}, kTextColour};
inline constexpr glm::vec2 kPausePanelSize{520.0f, 440.0f};
// The panel's controls, from its middle: Resume, the leave button, and how to play
// with the controls in use, one control a line.
inline constexpr glm::vec2 kResumePosition{0.0f, 92.0f};
inline constexpr glm::vec2 kLeavePosition{0.0f, 14.0f};
inline constexpr widgets::ButtonStyle kLeaveButton{{300.0f, 58.0f}, 26, {0.72f, 0.2f, 0.18f, 1.0f}, kTextColour};
inline constexpr glm::vec2 kPauseControlsPosition{0.0f, -126.0f};
inline constexpr glm::vec2 kPauseControlsSize{480.0f, 120.0f};
inline constexpr int kPauseControlsFontSize = 22;
inline constexpr glm::vec4 kPauseControlsColour{0.85f, 0.87f, 0.92f, 1.0f};
// A host asks before a leave that ends the match for everyone: the question under the
// title, its two answers side by side at the bottom (Stay first, so a quick Enter
// keeps the match going).
inline constexpr glm::vec2 kLeaveConfirmSize{640.0f, 260.0f};
inline constexpr glm::vec2 kLeaveQuestionPosition{0.0f, -86.0f};  // from the box's top centre
inline constexpr glm::vec2 kLeaveQuestionSize{600.0f, 70.0f};
inline constexpr int kLeaveQuestionFontSize = 22;
inline constexpr glm::vec2 kStayPosition{-144.0f, 28.0f};  // from the box's bottom centre
inline constexpr glm::vec2 kLeaveNowPosition{144.0f, 28.0f};
inline constexpr widgets::ButtonStyle kStayButton{{264.0f, 56.0f}, 24, {0.2f, 0.45f, 0.8f, 1.0f}, kTextColour};
inline constexpr widgets::ButtonStyle kLeaveNowButton{{264.0f, 56.0f}, 24, {0.72f, 0.2f, 0.18f, 1.0f}, kTextColour};

// ---------------------------------------------------------------- the wallet
inline constexpr int kWalletStartMoney = 0;  // a device that has never stored any

}  // namespace velquor::menu

namespace velquor::round {

// ---------------------------------------------------------------- the round-over screen
inline constexpr int kSortingOrder = 40;  // over the heads-up display and the pause button
inline constexpr glm::vec2 kPanelSize{860.0f, 600.0f};
inline constexpr glm::vec2 kRoundPosition{0.0f, -30.0f};  // from the panel's top centre
inline constexpr glm::vec2 kRoundSize{780.0f, 52.0f};
inline constexpr int kRoundFontSize = 38;
inline constexpr glm::vec4 kNumberColour{1.0f, 0.8f, 0.2f, 1.0f};  // the numbers; the words are white
// The board: a header row, then one row per player slot, from the panel's top-left.
inline constexpr int kRows = 4;
inline constexpr float kBoardTop = -100.0f;
inline constexpr float kRowStep = 52.0f;
inline constexpr glm::vec2 kRowSize{800.0f, 44.0f};
inline constexpr float kRowLeft = 30.0f;
inline constexpr int kRowFontSize = 26;
inline constexpr int kHeaderFontSize = 20;
// Columns: the name (a longer one ends with "…"), then kills, downs and revives.
inline constexpr float kNameWidth = 320.0f;
inline constexpr float kNameInset = 12.0f;  // the name's distance from the row's left end
inline constexpr float kCountWidth = 160.0f;
inline constexpr glm::vec4 kHighlightColour{1.0f, 1.0f, 1.0f, 0.18f};
inline constexpr glm::vec2 kRewardPosition{0.0f, 116.0f};  // from the panel's bottom centre
inline constexpr glm::vec2 kRewardSize{780.0f, 48.0f};
inline constexpr int kRewardFontSize = 32;
inline constexpr glm::vec2 kHomePosition{0.0f, 28.0f};  // from the panel's bottom centre

}  // namespace velquor::round
