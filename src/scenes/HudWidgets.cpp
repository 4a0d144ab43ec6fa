#include "HudWidgets.hpp"

#include <string>

#include "WidgetParts.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Transform.hpp"
#include "core/GameState.hpp"
#include "progression/LanguageManager.hpp"

namespace velquor {

using Layout = HudWidgetsLayout;

void PoseWaveBanner(vq::GameObject& banner, float scale) {
  // Widgets size by their rect's scale, not the object's. A label shrunk to nothing
  // would still be drawn a pixel high, so a hidden banner's look is switched off.
  if (auto* rect = banner.GetComponent<vq::RectNode>()) rect->scale = glm::vec2(scale);
  for (vq::Transform* part : banner.transform().children()) {
    if (part->gameObject().activeSelf() != (scale > 0.0f)) part->gameObject().SetActive(scale > 0.0f);
    // The banner says which wave begins: "Round" in the device's language and its number.
    if (scale > 0.0f)
      if (vq::Text* label = part->gameObject().GetComponent<vq::Text>()) {
        const GameState* state = GameState::Instance().get();
        std::string caption =
            LanguageManager::Translate(Layout::kBannerTextId) + " " + std::to_string(state ? state->waves.value() : 0);
        if (label->text != caption) label->text = std::move(caption);
      }
  }
}

void BuildWaveBannerLook(vq::Device& device, vq::GameObject& banner) {
  const glm::vec2 size{Layout::kBannerWidth, Layout::kBannerHeight};
  widgets::Image(device, "BannerPanel", banner, {0.5f, 0.5f}, {0, 0}, size, {0.0f, 0.0f, 0.0f, 0.55f});
  widgets::Label(device, "BannerLabel", banner, {0.5f, 0.5f}, {0, 0}, size, Layout::kBannerFontSize,
                 vq::Text::Alignment::MiddleCenter);
  PoseWaveBanner(banner, 0.0f);
}

}  // namespace velquor
