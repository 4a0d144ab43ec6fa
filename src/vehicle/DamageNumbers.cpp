#include "vehicle/DamageNumbers.hpp"

#include <cmath>

#include <fmt/format.h>

#include "platform/runtime/Device.hpp"
#include "progression/SettingsFlags.hpp"

namespace velquor {

namespace {
// A touch of white keeps a dark weapon's figure legible over the ground.
constexpr float kLighten = 0.35f;
}  // namespace

vq::Ref<DamageNumbers>& DamageNumbers::Instance() { return vq::ClassInstance<DamageNumbers>(); }

void DamageNumbers::ShowDamage(const vq::GameObject& enemy, glm::vec3 point, float damage, glm::vec4 colour) {
  if (!SettingsFlags::Current().DamageNumbersEnabled || damage <= 0.0f) return;
  if (const auto recent = Recent(&enemy, kAddUpSeconds)) {
    Shown& s = shown_[*recent];
    s.value += damage;
    Renew(*recent, fmt::format("{}", static_cast<int>(std::lround(s.value))));
    return;
  }
  // Pinned to the enemy, where the bullet struck it, so the figure rises with it.
  const glm::vec4 shade(glm::mix(glm::vec3(colour), glm::vec3(1.0f), kLighten), 1.0f);
  const std::size_t slot = Show(&enemy, point - enemy.transform().position(),
                                fmt::format("{}", static_cast<int>(std::lround(damage))), shade);
  shown_[slot].value = damage;
}

}  // namespace velquor
