#include "HudWidgets.hpp"

#include "WidgetParts.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/GetTranslate.hpp"

namespace velquor {

using Layout = HudWidgetsLayout;

void BuildWaveBannerLook(vq::Device& device, vq::GameObject& banner) {
  const glm::vec2 size{Layout::kBannerWidth, Layout::kBannerHeight};
  widgets::Image(device, "BannerPanel", banner, {0.5f, 0.5f}, {0, 0}, size, {0.0f, 0.0f, 0.0f, 0.55f});
  vq::Text& label = widgets::Label(device, "BannerLabel", banner, {0.5f, 0.5f}, {0, 0}, size, Layout::kBannerFontSize,
                                   vq::Text::Alignment::MiddleCenter);
  // "Round" in the device's language; the wave number itself is the wave text.
  auto& translate = label.gameObject().AddComponent<GetTranslate>();
  translate.iD = Layout::kBannerTextId;
  translate.text = label;
}

}  // namespace velquor
