/*
 * Builds a canvas holding a pulsing two-image indicator and a horn sound, and hands back
 * references to both. BuildWaveHud makes the widgets first, then AddIndicatorAnimations gives
 * their shared parent node an animator whose clips fade the two images and scale the node. After
 * that, two bools on the animator, "InstantKill" and "Disappear", choose the state.
 */
#include "WaveHud.hpp"

#include <cmath>

#include "GameHud.hpp"
#include "GameHudLayout.hpp"
#include "WidgetParts.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

using Layout = WaveHudLayout;

namespace {

// The images' own alpha does the hiding: the indicator stays active throughout.
void AddIndicatorAnimations(vq::Animator& animator, vq::UiImage& ring, vq::UiImage& blade) {
  vq::Ref<vq::UiImage> ringRef(&ring), bladeRef(&blade);
  // Read before the first alpha(0.0f) below: these are the full strengths that every later fade
  // multiplies, so reading them afterwards would give 0 and the images could never show again.
  const float ringAlpha = ring.colour.a, bladeAlpha = blade.colour.a;
  auto alpha = [=](float a) {
    if (vq::UiImage* r = ringRef.get()) r->colour.a = ringAlpha * a;
    if (vq::UiImage* b = bladeRef.get()) b->colour.a = bladeAlpha * a;
  };
  alpha(0.0f);
  animator.AddState("Hidden", vq::Animator::Clip{0.1f, false, [alpha](vq::GameObject&, float) { alpha(0.0f); }});
  animator.AddState("Shown", vq::Animator::Clip{Layout::kPulseSeconds, true, [alpha](vq::GameObject& o, float t) {
                                                  alpha(1.0f);
                                                  // The sine runs one full turn as t goes from 0 to 1,
                                                  // so the scale is 1 at both ends and the loop joins
                                                  // without a jump; between them it swings from 0.92
                                                  // to 1.08.
                                                  const float s = 1.0f + 0.08f * std::sin(t * 6.2831853f);
                                                  o.transform().SetLocalScale(glm::vec3(s));
                                                }});
  animator.AddState("Disappear", vq::Animator::Clip{Layout::kBlinkSeconds, true, [alpha](vq::GameObject& o, float t) {
                                                      alpha(t < 0.5f ? 1.0f : 0.25f);
                                                      // Shown can be left in mid-pulse, so the scale is
                                                      // set back to 1 here or the blink would keep
                                                      // whatever size the pulse had reached.
                                                      o.transform().SetLocalScale(glm::vec3(1.0f));
                                                    }});
  // The first match wins: a fresh pickup during the last seconds shows it steady again.
  animator.AddBoolTransition("Shown", "InstantKill", false, "Hidden");
  animator.AddBoolTransition("Shown", "Disappear", true, "Disappear");
  animator.AddBoolTransition("Disappear", "InstantKill", false, "Hidden");
  animator.AddBoolTransition("Disappear", "Disappear", false, "Shown");
  // Hidden leads only to Shown, so if "Disappear" is already true the indicator passes through
  // Shown before it blinks.
  animator.AddBoolTransition("Hidden", "InstantKill", true, "Shown");
}

}  // namespace

WaveHud BuildWaveHud(vq::Device& device) {
  vq::GameObject& canvasObject = device.CreateObject("WaveHud");
  auto& canvas = canvasObject.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = hud::kReferenceResolution;
  canvas.sortingOrder = 1;

  const glm::vec2 size(Layout::kIndicatorSize);
  vq::RectNode& node = widgets::Node(device, "InstantKillIndicator", canvasObject, {1.0f, 1.0f},
                                     {Layout::kIndicatorInset, Layout::kIndicatorTop}, size);
  // Replaces the corner pivot that Node copied from the anchor. The pulse then grows about the
  // middle, and the offsets place the centre: 70 in from the right, with a half width of 42,
  // leaves a gap of 28.
  node.pivot = {0.5f, 0.5f};
  vq::UiImage& ring = widgets::Image(device, "Ring", node.gameObject(), {0.5f, 0.5f}, {0, 0}, size,
                                     {0.9f, 0.15f, 0.15f, 0.9f}, "circle");
  vq::UiImage& blade =
      widgets::Image(device, "Blade", node.gameObject(), {0.5f, 0.5f}, {0, 0}, size * 0.5f, {1.0f, 1.0f, 1.0f, 0.95f});
  auto& animator = node.gameObject().AddComponent<vq::Animator>();
  AddIndicatorAnimations(animator, ring, blade);

  auto& horn = canvasObject.AddComponent<vq::SoundSource>();
  horn.clip = "WaveHorn";
  horn.volume = Layout::kHornVolume;

  WaveHud out;
  out.instantKillIndicator = node.gameObject();
  out.waveSound = horn;
  return out;
}

}  // namespace velquor
