#include "HudWidgets.hpp"

#include "WidgetParts.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Transform.hpp"
#include "progression/GetTranslate.hpp"

namespace velquor {

using Layout = HudWidgetsLayout;

void PoseWaveBanner(vq::GameObject& banner, float scale) {
  // Widgets size by their rect's scale, not the object's. A label shrunk to nothing
  // would still be drawn a pixel high, so a hidden banner's look is switched off.
  if (auto* rect = banner.GetComponent<vq::RectNode>()) rect->scale = glm::vec2(scale);
  for (vq::Transform* part : banner.transform().children())
    if (part->gameObject().activeSelf() != (scale > 0.0f)) part->gameObject().SetActive(scale > 0.0f);
}

void BuildWaveBannerLook(vq::Device& device, vq::GameObject& banner) {
  const glm::vec2 size{Layout::kBannerWidth, Layout::kBannerHeight};
  widgets::Image(device, "BannerPanel", banner, {0.5f, 0.5f}, {0, 0}, size, {0.0f, 0.0f, 0.0f, 0.55f});
  vq::Text& label = widgets::Label(device, "BannerLabel", banner, {0.5f, 0.5f}, {0, 0}, size, Layout::kBannerFontSize,
                                   vq::Text::Alignment::MiddleCenter);
  // "Round" in the device's language; the wave number itself is the wave text.
  auto& translate = label.gameObject().AddComponent<GetTranslate>();
  translate.iD = Layout::kBannerTextId;
  translate.text = label;
  PoseWaveBanner(banner, 0.0f);
}

}  // namespace velquor
