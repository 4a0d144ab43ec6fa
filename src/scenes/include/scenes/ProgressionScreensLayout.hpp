#pragma once
// Every place, size and colour of the garage screen, the cloud panel and the settings
// panel, which the menu shows (canvas units of the menu's screen canvas).
#include <glm/glm.hpp>

namespace velquor::screens {

inline constexpr glm::vec4 kPanelColour{0.08f, 0.09f, 0.12f, 0.85f};
inline constexpr glm::vec4 kButtonColour{0.93f, 0.42f, 0.12f, 1.0f};
inline constexpr glm::vec4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr int kFontSize = 28;
inline constexpr int kSmallFontSize = 22;

// The garage: arrows either side of the centred model, the name below it, the action
// button below the name, the wallet in the top corner.
inline constexpr glm::vec2 kArrowSize{90.0f, 90.0f};
inline constexpr glm::vec2 kLeftArrowPosition{-360.0f, 0.0f};
inline constexpr glm::vec2 kRightArrowPosition{360.0f, 0.0f};
inline constexpr glm::vec2 kSkinNamePosition{0.0f, -170.0f};
inline constexpr glm::vec2 kSkinNameSize{200.0f, 44.0f};
inline constexpr float kSkinNameOffset = 40.0f;
inline constexpr glm::vec2 kActionPosition{0.0f, -240.0f};
inline constexpr glm::vec2 kActionSize{240.0f, 64.0f};
inline constexpr glm::vec2 kMoneyPosition{-40.0f, -40.0f};  // from the top-right corner
inline constexpr glm::vec2 kMoneySize{220.0f, 48.0f};
inline constexpr float kShakeSeconds = 0.4f;
inline constexpr float kShakeDistance = 12.0f;
// The carousel in the world, in front of the menu camera.
inline constexpr glm::vec3 kCarouselCentre{0.0f, 0.0f, 6.0f};
inline constexpr float kSlotSpacing = 3.0f;
inline constexpr float kDeep = 1.5f;
inline constexpr float kDistanceOffset = 0.0f;
inline constexpr float kInvisibleOffset = 2.0f;

// The cloud panel.
inline constexpr glm::vec2 kCloudPanelSize{520.0f, 420.0f};
inline constexpr glm::vec2 kConnectPosition{0.0f, 150.0f};
inline constexpr glm::vec2 kConnectSize{300.0f, 64.0f};
inline constexpr glm::vec2 kIconPosition{-120.0f, 0.0f};
inline constexpr glm::vec2 kIconSize{36.0f, 36.0f};
inline constexpr glm::vec2 kCloudInfoSize{460.0f, 180.0f};
inline constexpr glm::vec2 kRestorePosition{0.0f, -150.0f};
inline constexpr glm::vec2 kDialogSize{460.0f, 220.0f};
inline constexpr glm::vec4 kConnectedColour{0.2f, 0.7f, 0.3f, 1.0f};
inline constexpr glm::vec4 kDisconnectedColour{0.35f, 0.35f, 0.4f, 1.0f};
inline constexpr glm::vec4 kDisconnectedIconColour{0.8f, 0.8f, 0.8f, 1.0f};
inline constexpr const char* kInfoText = "Sign in to keep your progress in your cloud folder.";
inline constexpr const char* kRestoreWarningText = "Replace this device's progress with the saved game?";
inline constexpr const char* kRestoreCompleteText = "Progress restored.";

// The settings panel: seven switches in a column.
inline constexpr glm::vec2 kSettingsPanelSize{460.0f, 540.0f};
inline constexpr glm::vec2 kToggleSize{400.0f, 56.0f};
inline constexpr float kToggleTop = 198.0f;
inline constexpr float kToggleStep = -66.0f;

// The frame-rate counter, in the bottom-left corner.
inline constexpr glm::vec2 kFpsPosition{12.0f, 8.0f};
inline constexpr glm::vec2 kFpsSize{160.0f, 28.0f};
inline constexpr glm::vec4 kFpsColour{1.0f, 1.0f, 1.0f, 0.7f};

}  // namespace velquor::screens
