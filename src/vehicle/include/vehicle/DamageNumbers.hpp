#pragma once
// The damage this device's own bullets deal, rising from the enemies they strike, in
// the colour of the weapon's spark. The hits of one volley on one enemy (within a
// tenth of a second of its first) add up in one number, so the screen does not fill
// with them; the next volley's number rises beside it. Shown only while the player's
// "DamageNumbers" setting is on.
#include <glm/glm.hpp>

#include "vehicle/FloatingLabels.hpp"

namespace velquor {

class DamageNumbers : public FloatingLabels {
 public:
  static constexpr float kAddUpSeconds = 0.1f;
  // World units between the figures of successive volleys: a three-figure number and
  // a gap at the game camera's distance (some 22 pixels a unit at 1280x720; the
  // figures scale with the window as the world does).
  static constexpr float kSideStep = 2.2f;

  static vq::Ref<DamageNumbers>& Instance();

  // `enemy` took `damage` at `point` from this device's bullet.
  void ShowDamage(const vq::GameObject& enemy, glm::vec3 point, float damage, glm::vec4 colour);

  void Awake() override { Instance() = this; }
};

}  // namespace velquor
