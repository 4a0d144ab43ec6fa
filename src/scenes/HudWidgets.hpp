#pragma once
// Heads-up widgets drawn beside the ones of GameHud: the wave banner's look.
namespace vq {
class Device;
class GameObject;
}  // namespace vq

namespace velquor {

struct HudWidgetsLayout {
  static constexpr float kBannerWidth = 420.0f;
  static constexpr float kBannerHeight = 70.0f;
  static constexpr int kBannerFontSize = 40;
  static constexpr const char* kBannerTextId = "menu_round";
};

// The panel and label of the wave banner, under its (animated) node; it starts hidden.
void BuildWaveBannerLook(vq::Device& device, vq::GameObject& banner);
// The banner at a size (0 hides it), as its animation poses it; shown, it reads the
// translation of "menu_round" and the match's wave number.
void PoseWaveBanner(vq::GameObject& banner, float scale);

}  // namespace velquor
