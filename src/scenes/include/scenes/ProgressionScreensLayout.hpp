#pragma once
// Every place, size and colour of the garage screen, the cloud panel and the settings
// panel, which the menu shows (canvas units of the menu's 1280 x 720 screen canvas; y
// grows upwards). The two panels fill the menu's panel boxes, whose titles sit at the
// top and whose Close sits at the bottom: their own widgets keep to the band between.
#include <glm/glm.hpp>

namespace velquor::screens {

inline constexpr glm::vec4 kPanelColour{0.08f, 0.09f, 0.12f, 0.85f};
inline constexpr glm::vec4 kButtonColour{0.93f, 0.42f, 0.12f, 1.0f};
inline constexpr glm::vec4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr int kFontSize = 28;
inline constexpr int kSmallFontSize = 22;

// A coin beside every amount of money: a gold disc with a "$" on it.
inline constexpr glm::vec2 kCoinSize{34.0f, 34.0f};
inline constexpr glm::vec4 kCoinColour{0.98f, 0.78f, 0.2f, 1.0f};
inline constexpr glm::vec4 kCoinMarkColour{0.55f, 0.36f, 0.05f, 1.0f};
inline constexpr int kCoinFontSize = 22;

// The garage: the centred model on the pedestal, its neighbours beside it, arrows near
// the sides, the name and the action button below, the wallet in the top-right corner.
inline constexpr glm::vec2 kArrowSize{90.0f, 90.0f};
inline constexpr glm::vec2 kLeftArrowPosition{-560.0f, 0.0f};
inline constexpr glm::vec2 kRightArrowPosition{560.0f, 0.0f};
inline constexpr glm::vec2 kSkinNamePosition{0.0f, -170.0f};
inline constexpr glm::vec2 kSkinNameSize{200.0f, 44.0f};
inline constexpr float kSkinNameOffset = 40.0f;
inline constexpr glm::vec2 kActionPosition{0.0f, -240.0f};
inline constexpr glm::vec2 kActionSize{300.0f, 64.0f};
// On the buy button: "Buy", then the coin and the price.
inline constexpr glm::vec2 kBuyWordSize{150.0f, 64.0f};
inline constexpr float kBuyWordRight = -6.0f;  // the word's right edge, from the middle
inline constexpr float kBuyCoinX = 22.0f;
inline constexpr glm::vec2 kPriceSize{110.0f, 64.0f};
inline constexpr float kPriceLeft = 44.0f;
// The wallet: the amount, right-aligned, with the coin after it, from the top-right corner.
inline constexpr glm::vec2 kWalletCoinPosition{-40.0f, -40.0f};  // the coin's top-right corner
inline constexpr glm::vec2 kMoneyPosition{-84.0f, -33.0f};       // the amount's top-right corner
inline constexpr glm::vec2 kMoneySize{220.0f, 48.0f};
inline constexpr float kShakeSeconds = 0.4f;
inline constexpr float kShakeDistance = 12.0f;
// A refused purchase: the wallet shakes and a line under the action button says why,
// for this long.
inline constexpr float kDeniedSeconds = 2.5f;
inline constexpr glm::vec2 kDeniedPosition{0.0f, -306.0f};
inline constexpr glm::vec2 kDeniedSize{600.0f, 40.0f};
inline constexpr glm::vec4 kDeniedColour{1.0f, 0.62f, 0.55f, 1.0f};
inline constexpr glm::vec4 kDeniedPlateColour{0.25f, 0.05f, 0.05f, 0.75f};
// The carousel stands on the pedestal, turned to face the garage camera; every slot's
// designed place is its middle, and the layout moves the side slots half the width the
// camera sees apart, `kDeep` behind the middle one, and the hidden ones out of sight.
inline constexpr float kDeep = -1.5f;
inline constexpr float kDistanceOffset = 2.0f;
inline constexpr float kInvisibleOffset = 5.0f;

// The cloud panel: the sign-in button under the title, the summary (or the sign-in
// explanation) in the middle, the restore button under it; the restore dialogs dim the
// panel and sit in its middle.
inline constexpr glm::vec2 kCloudPanelSize{560.0f, 520.0f};
inline constexpr glm::vec2 kConnectPosition{0.0f, 130.0f};
inline constexpr glm::vec2 kConnectSize{340.0f, 64.0f};
inline constexpr glm::vec2 kIconPosition{-140.0f, 0.0f};
inline constexpr glm::vec2 kIconSize{36.0f, 36.0f};
inline constexpr glm::vec2 kConnectLabelPosition{23.0f, 0.0f};  // the label, right of the icon
inline constexpr glm::vec2 kConnectLabelSize{278.0f, 64.0f};
inline constexpr glm::vec2 kCloudInfoSize{480.0f, 150.0f};
inline constexpr glm::vec2 kRestorePosition{0.0f, -118.0f};
inline constexpr glm::vec2 kRestoreSize{300.0f, 64.0f};
inline constexpr glm::vec2 kDialogSize{480.0f, 260.0f};
inline constexpr glm::vec2 kDialogTextPosition{0.0f, 40.0f};
inline constexpr glm::vec2 kDialogTextSize{440.0f, 120.0f};
inline constexpr glm::vec2 kDialogButtonSize{200.0f, 58.0f};
inline constexpr float kDialogButtonY = 24.0f;   // from the dialog's bottom
inline constexpr float kDialogButtonX = 110.0f;  // the two buttons either side of the middle
inline constexpr glm::vec4 kDialogShadeColour{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr glm::vec4 kDialogColour{0.12f, 0.13f, 0.17f, 1.0f};
inline constexpr glm::vec4 kConnectedColour{0.2f, 0.7f, 0.3f, 1.0f};
inline constexpr glm::vec4 kDisconnectedColour{0.35f, 0.35f, 0.4f, 1.0f};
inline constexpr glm::vec4 kDisconnectedIconColour{0.8f, 0.8f, 0.8f, 1.0f};

// The settings panel: six switches in a column, each a row with its label at the left
// and its box at the right (the box filled while the switch is on).
inline constexpr glm::vec2 kSettingsPanelSize{560.0f, 540.0f};
inline constexpr glm::vec2 kToggleSize{480.0f, 52.0f};
inline constexpr float kToggleTop = 156.0f;
inline constexpr float kToggleStep = -60.0f;
inline constexpr glm::vec4 kToggleRowColour{1.0f, 1.0f, 1.0f, 0.08f};
inline constexpr float kToggleLabelInset = 16.0f;

// A switch's box and its mark, at the right end of its row.
inline constexpr glm::vec2 kSwitchBoxSize{34.0f, 34.0f};
inline constexpr float kSwitchBoxInset = 12.0f;
inline constexpr glm::vec2 kSwitchMarkSize{22.0f, 22.0f};
inline constexpr glm::vec4 kSwitchBoxColour{1.0f, 1.0f, 1.0f, 0.25f};

// The frame-rate counter, in the bottom-left corner, on a plate that keeps it legible
// over a bright wall.
inline constexpr glm::vec2 kFpsPosition{12.0f, 8.0f};
inline constexpr glm::vec2 kFpsSize{104.0f, 28.0f};
inline constexpr glm::vec4 kFpsColour{1.0f, 1.0f, 1.0f, 0.7f};
inline constexpr glm::vec2 kFpsPlatePosition{6.0f, 6.0f};
inline constexpr glm::vec2 kFpsPlateSize{116.0f, 32.0f};
inline constexpr glm::vec4 kFpsPlateColour{0.0f, 0.0f, 0.0f, 0.3f};

}  // namespace velquor::screens
