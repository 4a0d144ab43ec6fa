/*
 * Builds the combat feedback on two canvases: one with the hurt flash, its sound and the
 * HurtFeedback that drives them, the other with the floating damage numbers and pickup popups. The
 * layout's constants are copied into the components here. DamageNumbers and PickupPopup are both
 * filled as FloatingLabels, so one routine makes either pool. The labels are created up front and
 * left inactive for their component to use.
 */
#include "CombatHud.hpp"

#include <string>

#include "CombatHudLayout.hpp"
#include "GameHudLayout.hpp"
#include "WidgetParts.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "vehicle/DamageNumbers.hpp"
#include "vehicle/HurtFeedback.hpp"
#include "vehicle/PickupPopup.hpp"

namespace velquor {

namespace {

using namespace combat_hud;

// A pool of labels, each a rectangle with a dark shadow under its text, hidden until used.
void BuildLabels(vq::Device& device, vq::GameObject& parent, const char* name, const LabelStyle& style,
                 FloatingLabels& labels) {
  labels.style.seconds = style.seconds;
  labels.style.rise = style.rise;
  labels.style.fadeFrom = style.fadeFrom;
  labels.style.pop = style.pop;
  const glm::vec2 centre{0.5f, 0.5f};
  // A label that grows from below needs both this alignment and the pivot set in the loop. With
  // the pivot on its lower edge, a label 40 high placed at 100 covers 100 to 140; a centred one
  // would cover 80 to 120.
  const vq::Text::Alignment alignment =
      style.fromBelow ? vq::Text::Alignment::LowerCenter : vq::Text::Alignment::MiddleCenter;
  for (int i = 0; i < style.count; ++i) {
    vq::RectNode& node = widgets::Node(device, name + std::to_string(i + 1), parent, centre, {0, 0}, style.size);
    if (style.fromBelow) node.pivot = {0.5f, 0.0f};
    // The text sits on its shadow (drawn after it, as its child), back where the label is.
    auto text = [&](vq::GameObject& holder, const char* part, glm::vec2 at) -> vq::Text& {
      vq::Text& t = widgets::Label(device, part, holder, centre, at, style.size, style.fontSize, alignment);
      // The text is shown as written, with no markup read from it.
      t.richText = false;
      return t;
    };
    vq::Text& shadow = text(node.gameObject(), "Shadow", kShadowOffset);
    // The text is a child of the shadow, so it inherits the shadow's offset and has to undo it:
    // with an offset of (2, -2), the text's (-2, 2) brings it back to the label's centre.
    vq::Text& label = text(shadow.gameObject(), "Text", -kShadowOffset);
    labels.labels.push_back(FloatingLabels::Label{node, label, shadow});
    node.gameObject().SetActive(false);
  }
}

// Both canvases scale from the same reference resolution, so sizes in the layout mean the same on
// each; only their sorting order differs.
vq::GameObject& MakeCanvas(vq::Device& device, const char* name, int order) {
  vq::GameObject& root = device.CreateObject(name);
  auto& canvas = root.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = hud::kReferenceResolution;
  canvas.sortingOrder = order;
  return root;
}

}  // namespace

void BuildCombatHud(vq::Device& device) {
  vq::GameObject& root = MakeCanvas(device, "CombatHud", kSortingOrder);

  // The flash covers the whole view, glowing in from its edges.
  vq::UiImage& flash = widgets::Image(device, "HurtFlash", root, {0.5f, 0.5f}, {0, 0}, {0, 0}, kFlashColour, "edge");
  // The image is created with no size of its own; zero insets on all four sides stretch it over
  // its parent at whatever size the view has.
  flash.rect()->SetInsets(0.0f, 0.0f, 0.0f, 0.0f);
  auto& hurt = root.AddComponent<HurtFeedback>();
  hurt.edgeFlash = flash;
  hurt.flashSeconds = kFlashSeconds;
  hurt.flashAlpha = kFlashAlpha;
  hurt.flashAlphaPerPoint = kFlashAlphaPerPoint;
  hurt.flashAlphaMost = kFlashAlphaMost;
  hurt.kickMagnitude = kKickMagnitude;
  hurt.kickRoughness = kKickRoughness;
  hurt.kickFadeIn = kKickFadeIn;
  hurt.kickFadeOut = kKickFadeOut;
  hurt.lowHealth = kLowHealth;
  hurt.pulsesPerSecond = kPulsesPerSecond;
  hurt.pulseColour = kPulseColour;
  auto& sound = root.AddComponent<vq::SoundSource>();
  sound.clip = kHurtSound;
  sound.volume = kHurtVolume;
  hurt.hurtSound = sound;

  vq::GameObject& labels = MakeCanvas(device, "FloatingLabels", kLabelsSortingOrder);
  vq::GameObject& numbers = device.CreateObject("DamageNumbers", &labels);
  BuildLabels(device, numbers, "Damage", kDamageNumbers, numbers.AddComponent<DamageNumbers>());
  vq::GameObject& popups = device.CreateObject("PickupPopups", &labels);
  auto& popup = popups.AddComponent<PickupPopup>();
  // The offset belongs to the popups alone and is not part of the shared label style, so it is set
  // here and not in BuildLabels.
  popup.offset = kPopupOffset;
  BuildLabels(device, popups, "Popup", kPickupPopup, popup);
}

}  // namespace velquor
