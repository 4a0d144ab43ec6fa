/*
 * Gives a vehicle what it needs to go down and be revived: full health, a trigger zone around it,
 * smoke, two sounds and a floating bar with a percentage. BuildRevive makes the pieces as children
 * of the vehicle, adds Revive to the vehicle itself and stores the pieces in its fields.
 * BuildReviveCanvas fills the remaining fields, so Revive has to exist before it is called. Health
 * and Revive end up pointing at each other.
 */
#include "ReviveTemplate.hpp"

#include "GameHudLayout.hpp"
#include "WidgetParts.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/ReviveLayout.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"

namespace velquor {

namespace layout = revive;

namespace {

vq::SoundSource& Sound(vq::Device& device, vq::GameObject& vehicle, const char* name, const char* clip) {
  auto& sound = device.CreateObject(name, &vehicle).AddComponent<vq::SoundSource>();
  sound.clip = clip;
  return sound;
}

// Everything on the canvas starts transparent: the bar fades in when the vehicle is down.
void BuildReviveCanvas(vq::Device& device, vq::GameObject& vehicle, Revive& revive) {
  vq::GameObject& canvasObject = device.CreateObject("ReviveCanvas", &vehicle);
  canvasObject.transform().SetLocalPosition(layout::kCanvasPosition);
  // The tilt is about the local x axis, which leans the canvas back or forward without turning it
  // sideways.
  canvasObject.transform().SetLocalRotation(
      glm::angleAxis(glm::radians(layout::kCanvasPitchDegrees), glm::vec3(1, 0, 0)));
  canvasObject.transform().SetLocalScale(glm::vec3(layout::kCanvasScale));
  auto& canvas = canvasObject.AddComponent<vq::Canvas>();
  // In world space the canvas is an object like the others, so as a child of the vehicle it moves
  // along with it.
  canvas.renderMode = vq::Canvas::RenderMode::WorldSpace;
  canvas.sortingOrder = hud::kWorldLabelsSortingOrder;
  canvas.worldSize = layout::kCanvasSize;

  const glm::vec2 centre{0.5f, 0.5f};
  // The colour constants have no alpha of their own; the 0 added here is what hides the image.
  revive.bar = widgets::Image(device, "ReviveBarBack", canvasObject, centre, layout::kBarPosition, layout::kBarSize,
                              glm::vec4(layout::kBarBackColour, 0.0f));
  vq::UiImage& fill = widgets::Image(device, "ReviveBar", canvasObject, centre, layout::kBarPosition, layout::kBarSize,
                                     glm::vec4(layout::kBarFillColour, 0.0f));
  // The fill lies exactly over the back and is cut horizontally by fillAmount, from 0 for empty to
  // 1 for the full width. It starts at 0, in step with the "0%" text.
  fill.fillMethod = vq::UiImage::FillMethod::Horizontal;
  fill.fillAmount = 0.0f;
  revive.healthBar = fill;
  vq::Text& text = widgets::Label(device, "ReviveText", canvasObject, centre, layout::kTextPosition, layout::kTextSize,
                                  layout::kTextFontSize, vq::Text::Alignment::MiddleCenter);
  text.colour.a = 0.0f;
  text.text = "0%";
  revive.healthText = text;
}

}  // namespace

Revive& BuildRevive(vq::GameObject& vehicle, Health& health, PlayerStats& stats) {
  vq::Device& device = vehicle.device();
  // Both values come from one constant, so the vehicle starts at full health.
  health.maxHealth = layout::kMaxHealth;
  health.currentHealth = layout::kMaxHealth;
  health.playerStats = stats;

  // The zone is a trigger on the vehicle's body. It carries no tag, and triggers do
  // not meet one another, so only a teammate's body counts in it.
  vq::GameObject& zone = device.CreateObject(layout::kZoneName, &vehicle);
  zone.SetLayer(arena::kLayerTrigger);
  zone.AddComponent<vq::SphereCollider>(layout::kZoneRadius).SetTrigger(true);

  vq::GameObject& smokeObject = device.CreateObject("Smoke", &vehicle);
  smokeObject.transform().SetLocalPosition(layout::kSmokePosition);
  auto& smoke = smokeObject.AddComponent<vq::ParticleSystem>();
  smoke.settings.emissionRate = layout::kSmokeRate;
  smoke.settings.lifetime = layout::kSmokeLifetime;
  smoke.settings.startSpeed = layout::kSmokeSpeed;
  smoke.settings.startSize = layout::kSmokeSize;
  smoke.settings.endSize = layout::kSmokeEndSize;
  smoke.settings.spread = 0.35f;
  smoke.settings.color = layout::kSmokeColour;

  auto& revive = vehicle.AddComponent<Revive>();
  revive.health = health;
  revive.smoke = smoke;
  revive.deadSound = Sound(device, vehicle, "DownSound", layout::kDownSound);
  revive.reviveSound = Sound(device, vehicle, "ReviveSound", layout::kReviveSound);
  BuildReviveCanvas(device, vehicle, revive);
  // The return half of the link made by revive.health above. It comes last, when Revive has all
  // its pieces.
  health.revive = revive;
  // Returned so that the caller can go on tuning it; BuildVehicle sets its syncInterval this way.
  return revive;
}

}  // namespace velquor
