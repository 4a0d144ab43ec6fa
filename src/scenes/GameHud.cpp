#include "GameHud.hpp"

#include "HudWidgets.hpp"

#include <string>

#include "core/UIReferences.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"
#include "vehicle/FloatingJoystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {

namespace {

using Layout = GameHudLayout;

vq::Canvas& MakeCanvas(vq::Device& device, const std::string& name, int order) {
  vq::GameObject& o = device.CreateObject(name);
  vq::Canvas& canvas = o.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {Layout::kReferenceWidth, Layout::kReferenceHeight};
  canvas.sortingOrder = order;
  return canvas;
}

vq::RectNode& MakeNode(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size) {
  vq::GameObject& o = device.CreateObject(name, &parent);
  vq::RectNode& r = o.AddComponent<vq::RectNode>();
  r.SetAnchors(anchor, anchor);
  r.pivot = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

vq::UiImage& MakeImage(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size, glm::vec4 colour, const std::string& sprite = "") {
  vq::RectNode& node = MakeNode(device, name, parent, anchor, position, size);
  vq::UiImage& image = node.gameObject().AddComponent<vq::UiImage>();
  image.colour = colour;
  image.sprite = sprite;
  image.raycastTarget = false;
  return image;
}

vq::Text& MakeText(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, float fontSize, vq::Text::Alignment alignment) {
  vq::RectNode& node = MakeNode(device, name, parent, anchor, position, size);
  vq::Text& text = node.gameObject().AddComponent<vq::Text>();
  text.fontSize = fontSize;
  text.alignment = alignment;
  text.raycastTarget = false;
  return text;
}

vq::UiImage& MakeBar(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 position,
                     glm::vec4 colour) {
  MakeImage(device, name + "Back", parent, {0, 1}, position, {260, 22}, {0, 0, 0, 0.45f});
  vq::UiImage& bar = MakeImage(device, name, parent, {0, 1}, position, {260, 22}, colour);
  bar.fillMethod = vq::UiImage::FillMethod::Horizontal;
  bar.fillAmount = 1.0f;
  return bar;
}

// A floating stick over one half of the screen: the half catches the touch, the base
// and knob are drawn where the finger comes down.
FloatingJoystick& MakeStick(vq::Device& device, vq::Canvas& canvas, bool rightHalf) {
  const float half = Layout::kReferenceWidth / 2.0f;
  vq::RectNode& area = MakeNode(device, rightHalf ? "AimStick" : "DriveStick", canvas.gameObject(),
                                {rightHalf ? 1.0f : 0.0f, 0.0f}, {0, 0}, {half, Layout::kReferenceHeight});
  vq::UiImage& catcher = area.gameObject().AddComponent<vq::UiImage>();
  catcher.colour = {1, 1, 1, 0};  // invisible, still touchable
  FloatingJoystick& stick = area.gameObject().AddComponent<FloatingJoystick>();
  stick.isShootJoystick = rightHalf;
  stick.handleLimit = Layout::kStickHandleLimit;
  const glm::vec2 rest = {rightHalf ? half - Layout::kStickRestInset : Layout::kStickRestInset,
                          Layout::kStickRestInset};
  vq::UiImage& base = MakeImage(device, "Background", area.gameObject(), {0, 0}, rest,
                                glm::vec2(Layout::kStickBaseSize), {1, 1, 1, 0.35f}, "circle");
  base.gameObject().GetComponent<vq::RectNode>()->pivot = {0.5f, 0.5f};
  vq::UiImage& knob = MakeImage(device, "Handle", base.gameObject(), {0.5f, 0.5f}, {0, 0},
                                glm::vec2(Layout::kStickKnobSize), {1, 1, 1, 0.8f}, "circle");
  stick.background = vq::Ref<vq::RectNode>(base.gameObject().GetComponent<vq::RectNode>());
  stick.handle = vq::Ref<vq::RectNode>(knob.gameObject().GetComponent<vq::RectNode>());
  return stick;
}

}  // namespace

void BuildGameHud(vq::Device& device) {
  vq::Canvas& hud = MakeCanvas(device, "HUD", 0);
  UIReferences& refs = hud.gameObject().AddComponent<UIReferences>();
  refs.healthBar = MakeBar(device, "HealthBar", hud.gameObject(), {24, -24}, {0.85f, 0.2f, 0.2f, 1});
  refs.healthText = MakeText(device, "HealthText", hud.gameObject(), {0, 1}, {292, -20}, {120, 30}, 22,
                             vq::Text::Alignment::MiddleLeft);
  refs.BulletBar = MakeBar(device, "BulletBar", hud.gameObject(), {24, -56}, {0.95f, 0.8f, 0.2f, 1});
  refs.BulletText = MakeText(device, "BulletText", hud.gameObject(), {0, 1}, {292, -52}, {160, 30}, 22,
                             vq::Text::Alignment::MiddleLeft);
  refs.waveText = MakeText(device, "WaveText", hud.gameObject(), {1, 1}, {-24, -20}, {200, 34}, 26,
                           vq::Text::Alignment::MiddleRight);
  refs.enemiesText = MakeText(device, "EnemiesText", hud.gameObject(), {1, 1}, {-24, -56}, {200, 30}, 22,
                              vq::Text::Alignment::MiddleRight);
  vq::RectNode& banner = MakeNode(device, "WaveBanner", hud.gameObject(), {0.5f, 0.5f}, {0, 120}, {420, 70});
  vq::Animator& bannerAnimator = banner.gameObject().AddComponent<vq::Animator>();
  bannerAnimator.AddState("Hidden",
                          vq::Animator::Clip{0.1f, false, [](vq::GameObject& o, float) { PoseWaveBanner(o, 0.0f); }});
  bannerAnimator.AddState(
      "NewWave", vq::Animator::Clip{2.0f, false, [](vq::GameObject& o, float t) {
                                      const float s = t < 0.15f ? t / 0.15f : (t > 0.85f ? (1.0f - t) / 0.15f : 1.0f);
                                      PoseWaveBanner(o, s);
                                    }});
  bannerAnimator.AddTriggerTransition("", "NewWave", "NewWave");
  refs.wave = bannerAnimator;
  BuildWaveBannerLook(device, banner.gameObject());
  refs.reviveIndicators = device.CreateObject("ReviveIndicators", &hud.gameObject());

  vq::Canvas& sticksCanvas = MakeCanvas(device, "Sticks", 10);
  JoystickInstance& sticks = device.CreateObject("JoystickInstance").AddComponent<JoystickInstance>();
  sticks.leftJoystick = vq::Ref<Joystick>(&MakeStick(device, sticksCanvas, false));
  sticks.rightJoystick = vq::Ref<Joystick>(&MakeStick(device, sticksCanvas, true));
}

vq::Text& BuildWaitingBannerLook(vq::Device& device, vq::GameObject& banner) {
  vq::Canvas& canvas = banner.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {Layout::kReferenceWidth, Layout::kReferenceHeight};
  canvas.sortingOrder = 5;
  MakeImage(device, "Panel", banner, {0.5f, 1.0f}, {0, -110}, {520, 64}, {0, 0, 0, 0.55f});
  return MakeText(device, "Label", banner, {0.5f, 1.0f}, {0, -110}, {500, 60}, 28, vq::Text::Alignment::MiddleCenter);
}

}  // namespace velquor
