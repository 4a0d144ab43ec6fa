#include "ProgressionScreens.hpp"

#include <array>
#include <cmath>
#include <string>

#include "WidgetParts.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Toggle.hpp"
#include "progression/AutoQuality.hpp"
#include "progression/CloudSave.hpp"
#include "progression/FpsCounter.hpp"
#include "progression/iOSFps.hpp"
#include "progression/GetTranslate.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/Settings.hpp"
#include "scenes/ProgressionScreensLayout.hpp"
#include "scenes/VehicleTemplate.hpp"

namespace velquor {

namespace layout = screens;

namespace {
constexpr glm::vec2 kCentre{0.5f, 0.5f};

vq::Renderable& Part(vq::GameObject& parent, const char* name, vq::Shape shape, glm::vec3 size, glm::vec3 at) {
  vq::GameObject& o = parent.device().CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  return o.AddComponent<vq::Renderable>(shape, size, "default", glm::vec4(1.0f));
}

vq::Renderable* PartNamed(vq::GameObject* root, std::string_view name) {
  vq::Renderable* found = nullptr;
  if (root)
    root->VisitHierarchy(true, [&](vq::GameObject& o) {
      if (o.name() == name) found = o.GetComponent<vq::Renderable>();
      return found == nullptr;
    });
  return found;
}

vq::Text& Caption(vq::Device& device, vq::GameObject& parent, glm::vec2 size, int fontSize) {
  vq::Text& text =
      widgets::Label(device, "Label", parent, kCentre, {0.0f, 0.0f}, size, fontSize, vq::Text::Alignment::MiddleCenter);
  text.colour = layout::kTextColour;
  return text;
}

void Translated(vq::Text& text, const char* id) {
  auto& translate = text.gameObject().AddComponent<GetTranslate>();
  translate.iD = id;
  translate.text = text;
}

// A button is an image that catches the pointer, with a label inside.
vq::Button& MakeButton(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size, glm::vec4 colour = layout::kButtonColour) {
  vq::UiImage& image = widgets::Image(device, name, parent, anchor, position, size, colour);
  image.raycastTarget = true;
  Caption(device, image.gameObject(), size, layout::kFontSize);
  return image.gameObject().AddComponent<vq::Button>();
}

vq::Text& LabelOf(vq::Button& button) { return *button.gameObject().GetComponentInChildren<vq::Text>(true); }

vq::SoundSource& Sound(vq::Device& device, vq::GameObject& parent, const char* name, const char* clip) {
  auto& sound = device.CreateObject(name, &parent).AddComponent<vq::SoundSource>();
  sound.clip = clip;
  sound.group = "Sounds";
  return sound;
}

vq::GameObject& Panel(vq::Device& device, const char* name, vq::GameObject& parent, glm::vec2 size) {
  return widgets::Image(device, name, parent, kCentre, {0.0f, 0.0f}, size, layout::kPanelColour).gameObject();
}

void BuildSkinHolder(vq::GameObject& root) {
  auto& holder = root.AddComponent<SkinHolder>();
  holder.body = Part(root, "Body", vq::Shape::Box, {1.0f, 0.45f, 1.5f}, {0.0f, 0.6f, 0.0f});
  holder.axle = Part(root, "Axle", vq::Shape::Box, {1.4f, 0.12f, 0.12f}, {0.0f, 0.35f, 0.0f});
  holder.guns = Part(root, "Turret", vq::Shape::Box, {0.6f, 0.3f, 0.6f}, {0.0f, 1.0f, 0.0f});
  for (float side : {-1.0f, 1.0f}) {
    vq::Renderable& wheel = Part(root, side < 0.0f ? "LeftWheel" : "RightWheel", vq::Shape::Cylinder,
                                 {0.7f, 0.25f, 0.7f}, {0.72f * side, 0.35f, 0.0f});
    wheel.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    holder.wheels.emplace_back(&wheel);
  }
}
}  // namespace

void RegisterSkinHolderTemplate(vq::Device& device) {
  if (!device.templates().Contains(kSkinHolderTemplate))
    device.templates().Register(kSkinHolderTemplate, BuildSkinHolder);
}

PlayerSelect& BuildGarage(vq::Device& device, vq::GameObject& parent, vq::Camera& camera, vq::GameObject* menuVehicle) {
  RegisterSkinHolderTemplate(device);
  // The carousel's slots under one parent, in a row in front of the camera.
  vq::GameObject& carousel = device.CreateObject("Carousel");
  carousel.transform().SetPosition(camera.transform().position() + layout::kCarouselCentre);
  auto slot = [&](const char* name, float steps) {
    vq::GameObject& o = device.CreateObject(name, &carousel);
    o.transform().SetLocalPosition({steps * layout::kSlotSpacing, 0.0f, 0.0f});
    return vq::Ref<vq::GameObject>(o);
  };

  vq::GameObject& screen = widgets::Node(device, "Garage", parent, kCentre, {0.0f, 0.0f}, {0.0f, 0.0f}).gameObject();
  vq::Button& leftArrow =
      MakeButton(device, "Previous", screen, kCentre, layout::kLeftArrowPosition, layout::kArrowSize);
  LabelOf(leftArrow).text = "<";
  vq::Button& rightArrow = MakeButton(device, "Next", screen, kCentre, layout::kRightArrowPosition, layout::kArrowSize);
  LabelOf(rightArrow).text = ">";
  vq::UiImage& nameBackground = widgets::Image(device, "SkinNameBackground", screen, kCentre, layout::kSkinNamePosition,
                                               layout::kSkinNameSize, layout::kPanelColour);
  vq::Text& skinName = Caption(device, nameBackground.gameObject(), layout::kSkinNameSize, layout::kFontSize);
  vq::Button& select = MakeButton(device, "Select", screen, kCentre, layout::kActionPosition, layout::kActionSize);
  vq::Button& buy = MakeButton(device, "Buy", screen, kCentre, layout::kActionPosition, layout::kActionSize);

  const glm::vec2 corner{1.0f, 1.0f};
  vq::Text& money = widgets::Label(device, "Money", screen, corner, layout::kMoneyPosition, layout::kMoneySize,
                                   layout::kFontSize, vq::Text::Alignment::MiddleRight);
  money.colour = layout::kTextColour;
  // The refusal: the wallet shakes sideways for a moment.
  auto& shake = money.gameObject().AddComponent<vq::Animator>();
  shake.AddState("Idle", {});
  shake.AddState("Shake", vq::Animator::Clip{layout::kShakeSeconds, false, [](vq::GameObject& o, float t) {
                                               if (auto* rect = o.GetComponent<vq::RectNode>())
                                                 rect->anchoredPosition.x =
                                                     layout::kMoneyPosition.x +
                                                     layout::kShakeDistance * (1.0f - t) * std::sin(t * 40.0f);
                                             }});
  shake.AddTriggerTransition("", "Shake", "Shake");

  auto& garage = screen.AddComponent<PlayerSelect>();
  garage.mainCamera = camera;
  garage.center = slot("Center", 0.0f);
  garage.left = slot("Left", -1.0f);
  garage.right = slot("Right", 1.0f);
  garage.invisibleLeft = slot("InvisibleLeft", -2.0f);
  garage.invisibleRight = slot("InvisibleRight", 2.0f);
  garage.skinHolder = kSkinHolderTemplate;
  garage.skinName = skinName;
  garage.skinNameBackground = nameBackground.gameObject().GetComponent<vq::RectNode>();
  garage.selectButton = select.gameObject();
  garage.buyButton = buy.gameObject();
  garage.moneyText = money;
  garage.moneyDenied = shake;
  garage.buySound = Sound(device, screen, "BuySound", "PickupChime");
  garage.deniedSound = Sound(device, screen, "DeniedSound", "Hit");
  garage.axle = PartNamed(menuVehicle, "Axle");
  garage.body = PartNamed(menuVehicle, "Body");
  garage.guns = PartNamed(menuVehicle, "Turret");
  for (const char* wheel : {"LeftWheel", "RightWheel"})
    if (vq::Renderable* part = PartNamed(menuVehicle, wheel)) garage.wheels.emplace_back(part);
  garage.deep = layout::kDeep;
  garage.distanceOffset = layout::kDistanceOffset;
  garage.invisibleOffset = layout::kInvisibleOffset;
  garage.skinNameOffset = layout::kSkinNameOffset;

  const vq::Ref<PlayerSelect> ref(garage);
  leftArrow.onClick.AddListener([ref] {
    if (PlayerSelect* g = ref.get()) g->Move(-1);
  });
  rightArrow.onClick.AddListener([ref] {
    if (PlayerSelect* g = ref.get()) g->Move(1);
  });
  select.onClick.AddListener([ref] {
    if (PlayerSelect* g = ref.get()) g->Select();
  });
  buy.onClick.AddListener([ref] {
    if (PlayerSelect* g = ref.get()) g->Buy();
  });
  return garage;
}

CloudSave& BuildCloudPanel(vq::Device& device, vq::GameObject& parent) {
  vq::GameObject& panel = Panel(device, "CloudPanel", parent, layout::kCloudPanelSize);
  vq::Button& connect = MakeButton(device, "Connect", panel, kCentre, layout::kConnectPosition, layout::kConnectSize,
                                   layout::kDisconnectedColour);
  vq::UiImage& icon = widgets::Image(device, "Icon", connect.gameObject(), kCentre, layout::kIconPosition,
                                     layout::kIconSize, layout::kDisconnectedIconColour, "circle");
  vq::Text& info = widgets::Label(device, "Info", panel, kCentre, {0.0f, 0.0f}, layout::kCloudInfoSize,
                                  layout::kSmallFontSize, vq::Text::Alignment::MiddleCenter);
  info.text = layout::kInfoText;
  vq::Text& cloudInfo = widgets::Label(device, "CloudInfo", panel, kCentre, {0.0f, 0.0f}, layout::kCloudInfoSize,
                                       layout::kSmallFontSize, vq::Text::Alignment::MiddleLeft);
  cloudInfo.richText = false;  // a player's name is shown as typed
  cloudInfo.gameObject().SetActive(false);
  vq::Button& restore = MakeButton(device, "Restore", panel, kCentre, layout::kRestorePosition, layout::kConnectSize);
  Translated(LabelOf(restore), "menu_restore");
  restore.interactable = false;

  vq::GameObject& warning = Panel(device, "RestoreWarning", panel, layout::kDialogSize);
  Caption(device, warning, layout::kDialogSize, layout::kSmallFontSize).text = layout::kRestoreWarningText;
  vq::Button& confirm = MakeButton(device, "Confirm", warning, {0.5f, 0.0f}, {0.0f, 20.0f}, layout::kActionSize);
  Translated(LabelOf(confirm), "menu_restore");
  warning.SetActive(false);
  vq::GameObject& complete = Panel(device, "RestoreComplete", panel, layout::kDialogSize);
  Caption(device, complete, layout::kDialogSize, layout::kSmallFontSize).text = layout::kRestoreCompleteText;
  vq::Button& close = complete.AddComponent<vq::Button>();  // a tap anywhere closes it
  complete.GetComponent<vq::UiImage>()->raycastTarget = true;
  complete.SetActive(false);

  auto& cloud = panel.AddComponent<CloudSave>();
  cloud.connect = connect.gameObject().GetComponent<vq::UiImage>();
  cloud.connectText = LabelOf(connect);
  cloud.icon = icon;
  cloud.restore = restore;
  cloud.info = info.gameObject();
  cloud.cloudInfo = cloudInfo;
  cloud.restoreWarning = warning;
  cloud.restoreComplete = complete;
  cloud.connectedColor = layout::kConnectedColour;
  cloud.disconnectedColor = layout::kDisconnectedColour;
  cloud.disconnectedIconColor = layout::kDisconnectedIconColour;

  const vq::Ref<CloudSave> ref(cloud);
  connect.onClick.AddListener([ref] {
    if (CloudSave* c = ref.get()) c->Connect();
  });
  restore.onClick.AddListener([ref] {
    if (CloudSave* c = ref.get()) c->RestoreWarning();
  });
  confirm.onClick.AddListener([ref] {
    if (CloudSave* c = ref.get()) c->Restore();
  });
  const vq::Ref<vq::GameObject> completeRef(complete);
  close.onClick.AddListener([completeRef] {
    if (vq::GameObject* o = completeRef.get()) o->SetActive(false);
  });
  return cloud;
}

Settings& BuildSettingsPanel(vq::Device& device, vq::GameObject& parent) {
  vq::GameObject& panel = Panel(device, "SettingsPanel", parent, layout::kSettingsPanelSize);
  auto& settings = panel.AddComponent<Settings>();
  const std::array<std::pair<vq::Ref<vq::Toggle>*, const char*>, 7> rows{{
      {&settings.music, "settings_music"},
      {&settings.sounds, "settings_sounds"},
      {&settings.shadows, "settings_shadows"},
      {&settings.vibration, "settings_vibration"},
      {&settings.screenShake, "settings_screenshake"},
      {&settings.hideJoystick, "settings_hidejoystick"},
      {&settings.damageNumbers, "settings_damagenumbers"},
  }};
  const vq::Ref<Settings> ref(settings);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const glm::vec2 at{0.0f, layout::kToggleTop + layout::kToggleStep * static_cast<float>(i)};
    vq::UiImage& row = widgets::Image(device, rows[i].second, panel, kCentre, at, layout::kToggleSize,
                                      glm::vec4(1.0f, 1.0f, 1.0f, 0.08f));
    row.raycastTarget = true;
    vq::Text& label = Caption(device, row.gameObject(), layout::kToggleSize, layout::kSmallFontSize);
    label.alignment = vq::Text::Alignment::MiddleLeft;
    Translated(label, rows[i].second);
    vq::UiImage& check = widgets::Image(device, "Checkmark", row.gameObject(), {1.0f, 0.5f}, {-16.0f, 0.0f},
                                        {32.0f, 32.0f}, layout::kButtonColour, "circle");
    auto& toggle = row.gameObject().AddComponent<vq::Toggle>();
    toggle.graphic = check;
    toggle.onValueChanged.AddListener([ref](bool) {
      if (Settings* s = ref.get()) s->ApplyChanges();
    });
    *rows[i].first = toggle;
  }
  return settings;
}

void BuildQualityHelpers(vq::Device& device, vq::GameObject& hud) {
  vq::GameObject& quality = device.CreateObject("Quality");
  quality.AddComponent<iOSFps>();
  quality.AddComponent<AutoQuality>();
  const glm::vec2 bottomLeft{0.0f, 0.0f};
  vq::Text& label = widgets::Label(device, "FpsCounter", hud, bottomLeft, layout::kFpsPosition, layout::kFpsSize,
                                   layout::kSmallFontSize, vq::Text::Alignment::LowerLeft);
  label.colour = layout::kFpsColour;
  label.gameObject().AddComponent<FpsCounter>()._fpsText = label;
}

}  // namespace velquor
