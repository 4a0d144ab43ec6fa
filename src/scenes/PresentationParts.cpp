#include "PresentationParts.hpp"

#include <string>

#include "GameHudLayout.hpp"
#include "WidgetParts.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "progression/GetTranslate.hpp"
#include "scenes/PresentationLayout.hpp"
#include "vehicle/PlayerIndicator.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/PlayerSkin.hpp"

namespace velquor {

namespace layout = presentation;

namespace {
vq::Renderable* PartNamed(vq::GameObject& root, std::string_view name) {
  vq::Renderable* found = nullptr;
  root.VisitHierarchy(true, [&](vq::GameObject& o) {
    if (o.name() == name) found = o.GetComponent<vq::Renderable>();
    return found == nullptr;
  });
  return found;
}
}  // namespace

void BuildPlayerPresentation(vq::GameObject& vehicle, float syncInterval) {
  vq::Device& device = vehicle.device();
  const glm::vec2 centre{0.5f, 0.5f};

  vq::GameObject& canvasObject = device.CreateObject("NameCanvas", &vehicle);
  canvasObject.transform().SetLocalPosition(layout::kNameCanvasPosition);
  canvasObject.transform().SetLocalScale(glm::vec3(layout::kNameCanvasScale));
  auto& canvas = canvasObject.AddComponent<vq::Canvas>();
  canvas.renderMode = vq::Canvas::RenderMode::WorldSpace;
  canvas.sortingOrder = hud::kWorldLabelsSortingOrder;
  canvas.worldSize = layout::kNameCanvasSize;
  vq::UiImage& panel = widgets::Image(device, "NameBackground", canvasObject, centre, {0.0f, 0.0f}, layout::kNameSize,
                                      layout::kNamePanelColour);
  vq::Text& label = widgets::Label(device, "NameText", canvasObject, centre, {0.0f, 0.0f}, layout::kNameSize,
                                   layout::kNameFontSize, vq::Text::Alignment::MiddleCenter);
  label.colour = layout::kNameColour;
  label.richText = false;  // a name is shown as typed, up to the label's widest
  label.overflow = vq::Text::Overflow::Ellipsis;

  auto& name = vehicle.AddComponent<PlayerName>();
  name.canvas = canvasObject;
  name.nameText = label;
  name.textBackground = panel;
  name.maxNameWidth = layout::kNameMaxWidth;
  name.syncInterval = syncInterval;

  auto& skin = vehicle.AddComponent<PlayerSkin>();
  skin.axle = PartNamed(vehicle, "Axle");
  skin.body = PartNamed(vehicle, "Body");
  skin.guns = PartNamed(vehicle, "Turret");
  skin.leftWheel = PartNamed(vehicle, "LeftWheel");
  skin.rightWheel = PartNamed(vehicle, "RightWheel");
  skin.syncInterval = syncInterval;
}

std::vector<vq::Ref<TeammateIndicator>> BuildTeammateIndicators(vq::Device& device) {
  std::vector<vq::Ref<TeammateIndicator>> out;
  vq::GameObject* hud = device.FindObject("HUD");
  if (!hud) return out;
  const glm::vec2 centre{0.5f, 0.5f};
  for (int i = 0; i < layout::kIndicatorCount; ++i) {
    vq::RectNode& element = widgets::Node(device, "PlayerIndicator" + std::to_string(i + 1), *hud, {0.0f, 0.0f},
                                          {0.0f, 0.0f}, layout::kIndicatorSize);
    element.pivot = centre;
    vq::GameObject& o = element.gameObject();
    vq::UiImage& arrow = widgets::Image(device, "Arrow", o, centre, {0.0f, 0.0f}, layout::kArrowSize,
                                        glm::vec4(PlayerIndicator::kArrowColour, 1.0f), "arrow");
    vq::RectNode& holder = widgets::Node(device, "ReviveHolder", o, centre, {0.0f, 0.0f}, layout::kReviveSize);
    vq::UiImage& revive =
        widgets::Image(device, "Revive", holder.gameObject(), centre, {0.0f, 0.0f}, layout::kReviveSize,
                       glm::vec4(PlayerIndicator::kReviveColour, 0.0f), "circle");
    vq::Text& caption =
        widgets::Label(device, "ReviveText", holder.gameObject(), centre, layout::kReviveTextPosition,
                       layout::kReviveTextSize, layout::kReviveFontSize, vq::Text::Alignment::MiddleCenter);
    auto& translate = caption.gameObject().AddComponent<GetTranslate>();
    translate.iD = layout::kReviveCaptionId;
    translate.text = caption;
    caption.colour = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);

    auto& indicator = o.AddComponent<PlayerIndicator>();
    indicator.indicator = element;
    indicator.arrow = arrow;
    indicator.reviveHolder = holder;
    indicator.revive = revive;
    indicator.reviveText = caption;
    indicator.offset = layout::kIndicatorOffset;
    o.SetActive(false);
    out.emplace_back(&indicator);
  }
  return out;
}

}  // namespace velquor
