/*
 * Builds the fight's screen widgets from the values in GameHudLayout.hpp. BuildGameHud makes two
 * canvases, one for the bars, counters, wave banner and hint, and one for the sticks. Widgets that
 * change during play are handed to the UIReferences on the first canvas, and the sticks to a
 * JoystickInstance on an object of its own, so other code reaches them through these two.
 * BuildWaitingBannerLook is separate: it dresses an object supplied by its caller.
 */
#include "GameHud.hpp"

#include <string>

#include "GameHudLayout.hpp"
#include "HudWidgets.hpp"
#include "WidgetParts.hpp"

#include "core/UIReferences.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"
#include "progression/GetTranslate.hpp"
#include "vehicle/ControlsLine.hpp"
#include "vehicle/DeskControls.hpp"
#include "vehicle/FirstMatchHint.hpp"
#include "vehicle/FloatingJoystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {

namespace {

// Shared by the canvases made here and the one put on the waiting banner, so all of them scale
// alike and differ only in drawing order.
vq::Canvas& ConfigureCanvas(vq::Canvas& canvas, int order) {
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = hud::kReferenceResolution;
  canvas.sortingOrder = order;
  return canvas;
}

vq::Canvas& MakeCanvas(vq::Device& device, const std::string& name, int order) {
  vq::GameObject& o = device.CreateObject(name);
  return ConfigureCanvas(o.AddComponent<vq::Canvas>(), order);
}

vq::Text& MakeText(vq::Device& device, const std::string& name, vq::GameObject& parent, const hud::TextRow& row) {
  return widgets::Label(device, name, parent, row.anchor, row.position, row.size, row.fontSize, row.alignment);
}

// A word in the device's language that says what the counter beside it counts.
void MakeWord(vq::Device& device, const std::string& name, vq::GameObject& parent, const hud::TextRow& row,
              const char* textId) {
  // The label is created without text and nothing is returned: GetTranslate is given both the
  // label and the text id, and the word takes no part in UIReferences.
  vq::Text& word = MakeText(device, name, parent, row);
  auto& translate = word.gameObject().AddComponent<GetTranslate>();
  translate.iD = textId;
  translate.text = word;
}

vq::UiImage& MakeBar(vq::Device& device, const std::string& name, vq::GameObject& parent, const hud::BarRow& row) {
  // The back has the same place and size as the bar, so lowering the fill amount uncovers it. Only
  // the bar itself is returned, since the back never changes.
  widgets::Image(device, name + "Back", parent, hud::kTopLeft, row.position, hud::kBarSize, hud::kBarBackColour);
  vq::UiImage& bar = widgets::Image(device, name, parent, hud::kTopLeft, row.position, hud::kBarSize, row.colour);
  bar.fillMethod = vq::UiImage::FillMethod::Horizontal;
  bar.fillAmount = 1.0f;
  return bar;
}

// The wave banner's size over its show (t from 0 to 1): grows in, holds, shrinks away.
float WaveBannerScale(float t) {
  // With a ramp of 0.15, t = 0.075 gives 0.5, the middle gives 1, and t = 0.925 gives 0.5 again.
  // Over a show of 2 seconds each ramp lasts 0.3 seconds. The ramp must be above 0, being a
  // divisor, and at most 0.5, or the two ramps would overlap.
  const float ramp = hud::kWaveBannerRampFraction;
  if (t < ramp) return t / ramp;
  if (t > 1.0f - ramp) return (1.0f - t) / ramp;
  return 1.0f;
}

// A floating stick over one half of the screen: the half catches the touch, the base
// and knob are drawn where the finger comes down.
FloatingJoystick& MakeStick(vq::Device& device, vq::Canvas& canvas, bool rightHalf) {
  // The area is anchored in the bottom corner of its own side and is 640 units wide, half of the
  // 1280 unit reference width.
  vq::RectNode& area = widgets::Node(device, rightHalf ? "AimStick" : "DriveStick", canvas.gameObject(),
                                     rightHalf ? hud::kBottomRight : hud::kBottomLeft, {0, 0}, hud::kStickAreaSize);
  vq::UiImage& catcher = area.gameObject().AddComponent<vq::UiImage>();
  catcher.colour = hud::kStickAreaColour;
  FloatingJoystick& stick = area.gameObject().AddComponent<FloatingJoystick>();
  stick.isShootJoystick = rightHalf;
  stick.handleLimit = hud::kStickHandleLimit;
  // The rest place is measured from the area's bottom-left corner, the base's centre on it.
  const float restX = rightHalf ? hud::kStickAreaSize.x - hud::kStickRestInset : hud::kStickRestInset;
  // With an area 640 wide and an inset of 200, the right stick rests at x = 440 and the left one
  // at x = 200, each 200 units in from its own edge of the screen.
  vq::UiImage& base =
      widgets::Image(device, "Background", area.gameObject(), hud::kBottomLeft, {restX, hud::kStickRestInset},
                     glm::vec2(hud::kStickBaseSize), hud::kStickBaseColour, hud::kStickSprite);
  // A widget's pivot starts out equal to its anchor, here the bottom-left corner. Without this the
  // base would sit up and to the right of its rest place by half its size.
  base.gameObject().GetComponent<vq::RectNode>()->pivot = hud::kCentre;
  // The knob is a child of the base, so it follows wherever the base is moved, and {0, 0} is its
  // centred position.
  vq::UiImage& knob = widgets::Image(device, "Handle", base.gameObject(), hud::kCentre, {0, 0},
                                     glm::vec2(hud::kStickKnobSize), hud::kStickKnobColour, hud::kStickSprite);
  stick.background = vq::Ref<vq::RectNode>(base.gameObject().GetComponent<vq::RectNode>());
  stick.handle = vq::Ref<vq::RectNode>(knob.gameObject().GetComponent<vq::RectNode>());
  return stick;
}

// The first match's line on how to play, shown by FirstMatchHint until the first wave
// is over.
void BuildFirstMatchHint(vq::Device& device, vq::GameObject& root) {
  // Two nested objects: the component sits on the outer one and refers to the inner one, so
  // switching the hint off does not switch off the component that controls it.
  vq::GameObject& holder = device.CreateObject("FirstMatchHint", &root);
  vq::GameObject& hint = device.CreateObject("Hint", &holder);
  widgets::Image(device, "Panel", hint, hud::kBottomCentre, hud::kHintPosition, hud::kHintPanelSize,
                 hud::kHintPanelColour);
  vq::Text& text = MakeText(device, "Label", hint, hud::kHintLabel);
  auto& line = text.gameObject().AddComponent<ControlsLine>();
  line.label = text;
  holder.AddComponent<FirstMatchHint>().hint = hint;
}

}  // namespace

void BuildGameHud(vq::Device& device) {
  vq::Canvas& canvas = MakeCanvas(device, "HUD", hud::kHudSortingOrder);
  vq::GameObject& root = canvas.gameObject();
  UIReferences& refs = root.AddComponent<UIReferences>();
  // The plates are made before the bars and labels that must lie over them.
  widgets::Image(device, "BarsPlate", root, hud::kTopLeft, hud::kBarsPlatePosition, hud::kBarsPlateSize,
                 hud::kPlateColour);
  widgets::Image(device, "CountersPlate", root, hud::kTopRight, hud::kCountersPlatePosition, hud::kCountersPlateSize,
                 hud::kPlateColour);
  refs.healthBar = MakeBar(device, "HealthBar", root, hud::kHealthBar);
  refs.healthText = MakeText(device, "HealthText", root, hud::kHealthText);
  refs.BulletBar = MakeBar(device, "BulletBar", root, hud::kBulletBar);
  refs.BulletText = MakeText(device, "BulletText", root, hud::kBulletText);
  MakeWord(device, "WaveWord", root, hud::kWaveWord, hud::kWaveWordId);
  refs.waveText = MakeText(device, "WaveText", root, hud::kWaveText);
  MakeWord(device, "EnemiesWord", root, hud::kEnemiesWord, hud::kEnemiesWordId);
  refs.enemiesText = MakeText(device, "EnemiesText", root, hud::kEnemiesText);
  vq::RectNode& banner =
      widgets::Node(device, "WaveBanner", root, hud::kBottomCentre, hud::kWaveBannerPosition, hud::kWaveBannerSize);
  banner.pivot = hud::kCentre;  // it grows and shrinks about its middle
  vq::Animator& bannerAnimator = banner.gameObject().AddComponent<vq::Animator>();
  bannerAnimator.AddState("Hidden", vq::Animator::Clip{hud::kWaveBannerHiddenSeconds, false,
                                                       [](vq::GameObject& o, float) { PoseWaveBanner(o, 0.0f); }});
  // At t = 1 the scale is back to 0, so the banner ends its show invisible and needs no transition
  // back to Hidden. The trigger has the same name as the state.
  bannerAnimator.AddState(
      "NewWave", vq::Animator::Clip{hud::kWaveBannerShowSeconds, false,
                                    [](vq::GameObject& o, float t) { PoseWaveBanner(o, WaveBannerScale(t)); }});
  bannerAnimator.AddTriggerTransition("", "NewWave", "NewWave");
  refs.wave = bannerAnimator;
  BuildWaveBannerLook(device, banner.gameObject());
  // Only an empty parent under the heads-up canvas; nothing is put in it here.
  refs.reviveIndicators = device.CreateObject("ReviveIndicators", &root);
  BuildFirstMatchHint(device, root);

  vq::Canvas& sticksCanvas = MakeCanvas(device, "Sticks", hud::kSticksSortingOrder);
  vq::GameObject& holder = device.CreateObject("JoystickInstance");
  JoystickInstance& sticks = holder.AddComponent<JoystickInstance>();
  // The sticks are stored through their base type Joystick, so users of JoystickInstance do not
  // depend on the floating kind.
  sticks.leftJoystick = vq::Ref<Joystick>(&MakeStick(device, sticksCanvas, false));
  sticks.rightJoystick = vq::Ref<Joystick>(&MakeStick(device, sticksCanvas, true));
  // The keyboard and the mouse beside the sticks.
  holder.AddComponent<DeskControls>().groundHeight = hud::kDeskAimGroundHeight;
}

// The canvas goes onto `banner` itself, not onto a child, so the banner is drawn in its own order,
// above the heads-up canvas and below the sticks. The label is returned for the caller to fill, as
// no text is set here.
vq::Text& BuildWaitingBannerLook(vq::Device& device, vq::GameObject& banner) {
  ConfigureCanvas(banner.AddComponent<vq::Canvas>(), hud::kWaitingBannerSortingOrder);
  widgets::Image(device, "Panel", banner, hud::kTopCentre, hud::kWaitingBannerPosition, hud::kWaitingPanelSize,
                 hud::kWaitingPanelColour);
  return MakeText(device, "Label", banner, hud::kWaitingLabel);
}

}  // namespace velquor
