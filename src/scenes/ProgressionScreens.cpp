/*
 * Puts together the garage carousel, the cloud panel, the settings switches and the frame-rate
 * helpers out of plain objects and widgets. A builder makes the widgets, adds the component that
 * drives them and stores references to the widgets in its fields. Input then flows back the other
 * way: a click or a switch change runs a listener, which looks the component up through a vq::Ref
 * and calls one of its methods if it is still there. The carousel's models come from a template
 * registered by name, so BuildGarage registers it before it hands that name to PlayerSelect.
 */
#include "ProgressionScreens.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "MenuWidgets.hpp"
#include "WidgetParts.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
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

// The position is local to `parent`. White on the "default" material is a neutral start; a caller
// that wants another look sets it on the returned renderable, as the barrel does.
vq::Renderable& Part(vq::GameObject& parent, const char* name, vq::Shape shape, glm::vec3 size, glm::vec3 at) {
  vq::GameObject& o = parent.device().CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  return o.AddComponent<vq::Renderable>(shape, size, "default", glm::vec4(1.0f));
}

// A null root gives null, so callers can pass an optional vehicle without a check. An object that
// has the name but no Renderable leaves `found` null, and the search goes on past it.
vq::Renderable* PartNamed(vq::GameObject* root, std::string_view name) {
  vq::Renderable* found = nullptr;
  if (root)
    root->VisitHierarchy(true, [&](vq::GameObject& o) {
      if (o.name() == name) found = o.GetComponent<vq::Renderable>();
      // The visitor answers whether to go on: true while nothing is found, false from the first
      // hit.
      return found == nullptr;
    });
  return found;
}

// The label sits on the parent's centre, so passing the parent's own size makes the text centre
// itself within the whole parent.
vq::Text& Caption(vq::Device& device, vq::GameObject& parent, glm::vec2 size, int fontSize) {
  vq::Text& text =
      widgets::Label(device, "Label", parent, kCentre, {0.0f, 0.0f}, size, fontSize, vq::Text::Alignment::MiddleCenter);
  text.colour = layout::kTextColour;
  return text;
}

// Ties a label to a row of the translation table by its id. The component is given the text to
// fill, so the label needs no wording of its own here.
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

// Dereferences the search result unchecked, so the button must have a text somewhere under it.
// MakeButton puts one there; a button built by hand has to add its own before this is called.
vq::Text& LabelOf(vq::Button& button) { return *button.gameObject().GetComponentInChildren<vq::Text>(true); }

vq::SoundSource& Sound(vq::Device& device, vq::GameObject& parent, const char* name, const char* clip) {
  auto& sound = device.CreateObject(name, &parent).AddComponent<vq::SoundSource>();
  sound.clip = clip;
  sound.group = "Sounds";
  return sound;
}

// A node covering its parent.
vq::GameObject& Stretched(vq::Device& device, const char* name, vq::GameObject& parent) {
  // Anchors on opposite corners with a zero sizeDelta give exactly the parent's rectangle, and the
  // node follows when the parent changes size.
  vq::RectNode& node = device.CreateObject(name, &parent).AddComponent<vq::RectNode>();
  node.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  node.sizeDelta = {0.0f, 0.0f};
  return node.gameObject();
}

// A dialog of the cloud panel: it dims the whole panel (and takes its clicks) and shows
// a box with a message in its middle; hidden until the panel opens it.
vq::GameObject& Dialog(vq::Device& device, const char* name, vq::GameObject& panel, const char* textId,
                       vq::GameObject*& box) {
  vq::GameObject& shade = Stretched(device, name, panel);
  widgets::AddImage(*shade.GetComponent<vq::RectNode>(), layout::kDialogShadeColour, true);
  vq::UiImage& back =
      widgets::Image(device, "Box", shade, kCentre, {0.0f, 0.0f}, layout::kDialogSize, layout::kDialogColour);
  back.raycastTarget = true;
  vq::Text& text = widgets::Label(device, "Message", back.gameObject(), kCentre, layout::kDialogTextPosition,
                                  layout::kDialogTextSize, layout::kSmallFontSize, vq::Text::Alignment::MiddleCenter);
  text.overflow = vq::Text::Overflow::Wrap;
  Translated(text, textId);
  // Hiding the shade hides the box and the message with it, since they are its children. One
  // SetActive on the returned object therefore opens or closes the whole dialog.
  shade.SetActive(false);
  // The caller gets the box as well as the shade: buttons go into the box, while the shade is what
  // gets shown and hidden.
  box = &back.gameObject();
  return shade;
}

// The builder behind the "SkinHolder" template. It copies the skinnable parts into the SkinHolder
// component, so code that has a model can paint it without searching by name.
void BuildSkinHolder(vq::GameObject& root) {
  auto& holder = root.AddComponent<SkinHolder>();
  const SkinnedParts parts = BuildSkinnedLook(root);
  holder.body = parts.body;
  holder.axle = parts.axle;
  holder.guns = parts.guns;
  holder.wheels = parts.wheels;
}
}  // namespace

// Builds the model under `root` and returns references to the parts that take a skin. The barrel
// is built too but left out of the result, which is what keeps a skin from repainting it.
SkinnedParts BuildSkinnedLook(vq::GameObject& root) {
  SkinnedParts parts;
  parts.body = Part(root, "Body", vq::Shape::Box, {1.0f, 0.45f, 1.5f}, {0.0f, 0.6f, 0.0f});
  parts.axle = Part(root, "Axle", vq::Shape::Box, {1.4f, 0.12f, 0.12f}, {0.0f, 0.35f, 0.0f});
  parts.guns = Part(root, "Turret", vq::Shape::Box, {0.6f, 0.3f, 0.6f}, {0.0f, 1.0f, 0.0f});
  // The barrel keeps its gunmetal in every skin, as a match's does.
  vq::Renderable& barrel = Part(root, "Barrel", vq::Shape::Box, {0.16f, 0.16f, 0.7f}, {0.0f, 1.02f, 0.55f});
  barrel.material = "guns";
  barrel.colour = {0.2f, 0.2f, 0.22f, 1.0f};
  // The same body serves both sides: side -1 gives x = -0.72 and side 1 gives x = 0.72. The axle
  // is 1.4 long and so reaches 0.7 each way, just short of the wheels' centres.
  for (float side : {-1.0f, 1.0f}) {
    vq::Renderable& wheel = Part(root, side < 0.0f ? "LeftWheel" : "RightWheel", vq::Shape::Cylinder,
                                 {0.7f, 0.25f, 0.7f}, {0.72f * side, 0.35f, 0.0f});
    // The cylinder's short side, 0.25, is along its y axis. A quarter turn about z lays that axis
    // along x, in line with the axle, so the wheel stands upright instead of lying flat.
    wheel.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    parts.wheels.emplace_back(&wheel);
  }
  return parts;
}

// May be called again and again: a name already in the device's templates is left as it is, so
// building a second garage does not register twice.
void RegisterSkinHolderTemplate(vq::Device& device) {
  if (!device.templates().Contains(kSkinHolderTemplate))
    device.templates().Register(kSkinHolderTemplate, BuildSkinHolder);
}

PlayerSelect& BuildGarage(vq::Device& device, vq::GameObject& parent, vq::Camera& camera, vq::GameObject* menuVehicle,
                          glm::vec3 pedestalTop) {
  RegisterSkinHolderTemplate(device);
  // The carousel's slots under one parent on the pedestal, turned to face the camera:
  // the layout then moves them apart by what the camera sees.
  vq::GameObject& carousel = device.CreateObject("Carousel");
  // The carousel is created without a parent, so it stands in the world and not on the canvas. The
  // slots are its children and start at its origin, which is the top of the pedestal.
  carousel.transform().SetPosition(pedestalTop);
  carousel.transform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  auto slot = [&](const char* name) { return vq::Ref<vq::GameObject>(device.CreateObject(name, &carousel)); };

  vq::GameObject& screen = Stretched(device, "Garage", parent);
  vq::Button& leftArrow =
      MakeButton(device, "Previous", screen, kCentre, layout::kLeftArrowPosition, layout::kArrowSize);
  LabelOf(leftArrow).text = "<";
  vq::Button& rightArrow = MakeButton(device, "Next", screen, kCentre, layout::kRightArrowPosition, layout::kArrowSize);
  LabelOf(rightArrow).text = ">";
  vq::UiImage& nameBackground = widgets::Image(device, "SkinNameBackground", screen, kCentre, layout::kSkinNamePosition,
                                               layout::kSkinNameSize, layout::kPanelColour);
  vq::Text& skinName = Caption(device, nameBackground.gameObject(), layout::kSkinNameSize, layout::kFontSize);
  vq::Button& select = MakeButton(device, "Select", screen, kCentre, layout::kActionPosition, layout::kActionSize);
  // Buy: the price (the label the garage fills, so the first), a coin, and the word.
  vq::UiImage& buyImage = widgets::Image(device, "Buy", screen, kCentre, layout::kActionPosition, layout::kActionSize,
                                         layout::kButtonColour);
  // Built by hand because MakeButton would add its own centred label first, ahead of the price.
  // Without that helper the image has to be made a pointer target here.
  buyImage.raycastTarget = true;
  vq::Button& buy = buyImage.gameObject().AddComponent<vq::Button>();
  vq::Text& price = widgets::Label(device, "Price", buy.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, layout::kPriceSize,
                                   layout::kFontSize, vq::Text::Alignment::MiddleLeft);
  // The pivot is the point of the rectangle that anchoredPosition places. With it on the left
  // edge, the price begins at kPriceLeft from the button's centre, whatever the label's width.
  price.rect()->pivot = {0.0f, 0.5f};
  price.rect()->anchoredPosition = {layout::kPriceLeft, 0.0f};
  price.colour = layout::kTextColour;
  widgets::Coin(device, buy.gameObject(), kCentre, {layout::kBuyCoinX, 0.0f}, layout::kCoinSize, layout::kCoinColour,
                layout::kCoinMarkColour, layout::kCoinFontSize);
  vq::Text& buyWord = widgets::Label(device, "Word", buy.gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, layout::kBuyWordSize,
                                     layout::kFontSize, vq::Text::Alignment::MiddleRight);
  // The mirror of the price: the pivot is on the right edge, so the word ends at kBuyWordRight and
  // grows towards the left.
  buyWord.rect()->pivot = {1.0f, 0.5f};
  buyWord.rect()->anchoredPosition = {layout::kBuyWordRight, 0.0f};
  buyWord.colour = layout::kTextColour;
  Translated(buyWord, "menu_buy");

  // The wallet in the top-right corner: the amount, then its coin.
  const glm::vec2 corner{1.0f, 1.0f};
  // The coin and the amount share this node, so moving it moves both. Its resting x is 0, and the
  // shake below relies on that: it writes x outright instead of adding to it.
  vq::GameObject& wallet = Stretched(device, "Wallet", screen);
  widgets::Coin(device, wallet, corner, layout::kWalletCoinPosition, layout::kCoinSize, layout::kCoinColour,
                layout::kCoinMarkColour, layout::kCoinFontSize);
  vq::Text& money = widgets::Label(device, "Money", wallet, corner, layout::kMoneyPosition, layout::kMoneySize,
                                   layout::kFontSize, vq::Text::Alignment::MiddleRight);
  money.colour = layout::kTextColour;
  // The refusal: the wallet shakes sideways for a moment, and a line under the button
  // says there is not enough money, then fades.
  vq::UiImage& deniedPlate = widgets::Image(device, "Denied", screen, kCentre, layout::kDeniedPosition,
                                            layout::kDeniedSize, layout::kDeniedPlateColour);
  // One group alpha fades the plate and its text together. It starts at 0, so the line is there
  // but unseen until the clip raises it.
  auto& deniedGroup = deniedPlate.gameObject().AddComponent<vq::CanvasGroup>();
  deniedGroup.alpha = 0.0f;
  vq::Text& denied = Caption(device, deniedPlate.gameObject(), layout::kDeniedSize, layout::kSmallFontSize);
  denied.colour = layout::kDeniedColour;
  Translated(denied, "garage_notenough");
  auto& shake = wallet.AddComponent<vq::Animator>();
  shake.AddState("Idle", {});
  // The clip is given the wallet as its object, and the denied line is elsewhere in the tree, so
  // the lambda has to carry its own reference to it.
  const vq::Ref<vq::CanvasGroup> deniedRef(&deniedGroup);
  shake.AddState("Shake", vq::Animator::Clip{layout::kDeniedSeconds, false, [deniedRef](vq::GameObject& o, float t) {
                                               // Here t runs from 0 to 1 over the clip, so this
                                               // turns it back into seconds. The shake has its own
                                               // length: shakeT reaches 1 after kShakeSeconds and
                                               // is held there while the line is still showing.
                                               const float seconds = t * layout::kDeniedSeconds;
                                               const float shakeT = std::min(1.0f, seconds / layout::kShakeSeconds);
                                               // The swing shrinks as shakeT grows and its factor
                                               // is 0 at shakeT 1, so the wallet comes to rest at x
                                               // = 0. The sine runs through 40 radians, a little
                                               // over six full swings; at shakeT 0.5 the offset is
                                               // at most half of kShakeDistance.
                                               if (auto* rect = o.GetComponent<vq::RectNode>())
                                                 rect->anchoredPosition.x = layout::kShakeDistance * (1.0f - shakeT) *
                                                                            std::sin(shakeT * 40.0f);
                                               // The clamp holds the line fully visible for the
                                               // first three quarters and fades it over the last: t
                                               // = 0.5 gives 2, cut to 1; t = 0.9 gives 0.4; t = 1
                                               // gives 0.
                                               if (vq::CanvasGroup* line = deniedRef.get())
                                                 line->alpha = std::clamp((1.0f - t) * 4.0f, 0.0f, 1.0f);
                                             }});
  shake.AddTriggerTransition("", "Shake", "Shake");

  auto& garage = carousel.AddComponent<PlayerSelect>();
  garage.mainCamera = camera;
  garage.center = slot("Center");
  garage.left = slot("Left");
  garage.right = slot("Right");
  garage.invisibleLeft = slot("InvisibleLeft");
  garage.invisibleRight = slot("InvisibleRight");
  // A template name and not an object: the models are to be made from what was registered at the
  // top of this function.
  garage.skinHolder = kSkinHolderTemplate;
  garage.skinName = skinName;
  garage.skinNameBackground = nameBackground.gameObject().GetComponent<vq::RectNode>();
  garage.selectButton = select.gameObject();
  garage.buyButton = buy.gameObject();
  garage.moneyText = money;
  garage.moneyDenied = shake;
  garage.buySound = Sound(device, screen, "BuySound", "PickupChime");
  garage.deniedSound = Sound(device, screen, "DeniedSound", "Hit");
  // These names are the ones BuildSkinnedLook gives its parts, so a rename there has to be
  // repeated here. With no menu vehicle the three references are simply null.
  garage.axle = PartNamed(menuVehicle, "Axle");
  garage.body = PartNamed(menuVehicle, "Body");
  garage.guns = PartNamed(menuVehicle, "Turret");
  // A wheel that is not found is skipped, so the list holds no null entries and is empty when
  // there is no menu vehicle.
  for (const char* wheel : {"LeftWheel", "RightWheel"})
    if (vq::Renderable* part = PartNamed(menuVehicle, wheel)) garage.wheels.emplace_back(part);
  garage.deep = layout::kDeep;
  garage.distanceOffset = layout::kDistanceOffset;
  garage.invisibleOffset = layout::kInvisibleOffset;
  garage.skinNameOffset = layout::kSkinNameOffset;

  // The four listeners copy this reference instead of capturing `garage` itself. They ask it at
  // the moment of the click, and a click does nothing if the garage is gone.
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

// Fills the panel with the connect button, the two information lines, the restore button and two
// hidden dialogs, then hands them to a CloudSave on the panel. Restoring takes two steps: Restore
// calls RestoreWarning, and Confirm in the warning dialog calls the actual Restore.
CloudSave& BuildCloudPanel(vq::Device& device, vq::GameObject& panel) {
  vq::Button& connect = MakeButton(device, "Connect", panel, kCentre, layout::kConnectPosition, layout::kConnectSize,
                                   layout::kDisconnectedColour);
  // The label leaves the centre and gets its own size to make room for the icon beside it on the
  // same button.
  vq::Text& connectLabel = LabelOf(connect);
  connectLabel.rect()->anchoredPosition = layout::kConnectLabelPosition;
  connectLabel.rect()->sizeDelta = layout::kConnectLabelSize;
  vq::UiImage& icon = widgets::Image(device, "Icon", connect.gameObject(), kCentre, layout::kIconPosition,
                                     layout::kIconSize, layout::kDisconnectedIconColour, "circle");
  // This line and CloudInfo below share one place and one size, so they would overlap if both were
  // shown. This one starts visible and CloudInfo starts inactive.
  vq::Text& info = widgets::Label(device, "Info", panel, kCentre, {0.0f, 0.0f}, layout::kCloudInfoSize,
                                  layout::kSmallFontSize, vq::Text::Alignment::MiddleCenter);
  info.overflow = vq::Text::Overflow::Wrap;
  Translated(info, "cloud_signininfo");
  vq::Text& cloudInfo = widgets::Label(device, "CloudInfo", panel, kCentre, {0.0f, 0.0f}, layout::kCloudInfoSize,
                                       layout::kSmallFontSize, vq::Text::Alignment::MiddleLeft);
  cloudInfo.richText = false;  // a player's name is shown as typed
  cloudInfo.overflow = vq::Text::Overflow::Ellipsis;
  cloudInfo.gameObject().SetActive(false);
  vq::Button& restore = MakeButton(device, "Restore", panel, kCentre, layout::kRestorePosition, layout::kRestoreSize);
  Translated(LabelOf(restore), "menu_restore");
  // Not clickable at the start. CloudSave gets the button below, so that it can be enabled later.
  restore.interactable = false;

  // Both dialogs return their box through this one variable. The warning's buttons must be added
  // before the second Dialog call, which overwrites it.
  vq::GameObject* box = nullptr;
  vq::GameObject& warning = Dialog(device, "RestoreWarning", panel, "cloud_restorewarning", box);
  vq::Button& confirm = MakeButton(device, "Confirm", *box, {0.5f, 0.0f},
                                   {-layout::kDialogButtonX, layout::kDialogButtonY}, layout::kDialogButtonSize);
  // Anchor and pivot are both at the bottom centre, so kDialogButtonY is the gap between the box's
  // bottom edge and the button's. The two buttons stand at minus and plus kDialogButtonX, evenly
  // about the middle.
  confirm.gameObject().GetComponent<vq::RectNode>()->pivot = {0.5f, 0.0f};
  Translated(LabelOf(confirm), "menu_restore");
  vq::Button& keep = MakeButton(device, "Cancel", *box, {0.5f, 0.0f}, {layout::kDialogButtonX, layout::kDialogButtonY},
                                layout::kDialogButtonSize, layout::kDisconnectedColour);
  keep.gameObject().GetComponent<vq::RectNode>()->pivot = {0.5f, 0.0f};
  Translated(LabelOf(keep), "menu_back");
  vq::GameObject& complete = Dialog(device, "RestoreComplete", panel, "cloud_restored", box);
  vq::Button& close = MakeButton(device, "Close", *box, {0.5f, 0.0f}, {0.0f, layout::kDialogButtonY},
                                 layout::kDialogButtonSize, layout::kDisconnectedColour);
  close.gameObject().GetComponent<vq::RectNode>()->pivot = {0.5f, 0.0f};
  Translated(LabelOf(close), "menu_close");

  auto& cloud = panel.AddComponent<CloudSave>();
  // The image is stored, not the button, because it is the image that carries the colour which
  // tells connected from disconnected.
  cloud.connect = connect.gameObject().GetComponent<vq::UiImage>();
  cloud.connectText = connectLabel;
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
  // Cancel hides the warning and Close hides the completion message, both without going through
  // CloudSave. The Ref is made in the capture because the loop's own variables are gone by the
  // time of a click.
  for (auto [button, dialog] : {std::pair{&keep, &warning}, std::pair{&close, &complete}})
    button->onClick.AddListener([dialogRef = vq::Ref<vq::GameObject>(dialog)] {
      if (vq::GameObject* o = dialogRef.get()) o->SetActive(false);
    });
  return cloud;
}

// Adds the Settings component first, because the table below takes the addresses of its toggle
// fields; the loop then makes one switch per row and stores it through that address.
Settings& BuildSettingsPanel(vq::Device& device, vq::GameObject& panel) {
  auto& settings = panel.AddComponent<Settings>();
  // The order here is the order on the panel. A new switch needs a row here and a larger array
  // size.
  const std::array<std::pair<vq::Ref<vq::Toggle>*, const char*>, 6> rows{{
      {&settings.music, "settings_music"},
      {&settings.sounds, "settings_sounds"},
      {&settings.shadows, "settings_shadows"},
      {&settings.vibration, "settings_vibration"},
      {&settings.screenShake, "settings_screenshake"},
      {&settings.hideJoystick, "settings_hidejoystick"},
  }};
  const widgets::SwitchStyle style{layout::kToggleSize,      layout::kSmallFontSize, layout::kToggleRowColour,
                                   layout::kSwitchBoxColour, layout::kButtonColour,  layout::kSwitchBoxSize,
                                   layout::kSwitchMarkSize,  layout::kSwitchBoxInset};
  const vq::Ref<Settings> ref(settings);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows are evenly spaced from kToggleTop: row 0 is at kToggleTop itself and row 5 at
    // kToggleTop + 5 * kToggleStep.
    const glm::vec2 at{0.0f, layout::kToggleTop + layout::kToggleStep * static_cast<float>(i)};
    // The same string is passed twice, as the object's name and as the id of its caption.
    vq::Toggle& toggle = widgets::MakeSwitch(device, rows[i].second, panel, kCentre, at, style, rows[i].second);
    // The new value is ignored: whichever switch changes, the listener makes the same ApplyChanges
    // call.
    toggle.onValueChanged.AddListener([ref](bool) {
      if (Settings* s = ref.get()) s->ApplyChanges();
    });
    *rows[i].first = toggle;
  }
  return settings;
}

// The two helpers without widgets go on an object of their own outside the canvas; the counter
// goes on the label that it writes to.
void BuildQualityHelpers(vq::Device& device, vq::GameObject& hud) {
  vq::GameObject& quality = device.CreateObject("Quality");
  quality.AddComponent<iOSFps>();
  quality.AddComponent<AutoQuality>();
  const glm::vec2 bottomLeft{0.0f, 0.0f};
  widgets::Image(device, "FpsPlate", hud, bottomLeft, layout::kFpsPlatePosition, layout::kFpsPlateSize,
                 layout::kFpsPlateColour);
  vq::Text& label = widgets::Label(device, "FpsCounter", hud, bottomLeft, layout::kFpsPosition, layout::kFpsSize,
                                   layout::kSmallFontSize, vq::Text::Alignment::LowerLeft);
  label.colour = layout::kFpsColour;
  // The counter needs its text set here, since it is added to the label's object but does not get
  // the label by itself.
  label.gameObject().AddComponent<FpsCounter>()._fpsText = label;
}

}  // namespace velquor
