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
  // Pinned to the enemy, where the bullet struck it, so the figure rises with it;
  // beside the figures of its earlier volleys still rising, alternately right and left.
  const glm::vec4 shade(glm::mix(glm::vec3(colour), glm::vec3(1.0f), kLighten), 1.0f);
  const int lane = FreeLane(&enemy);
  const glm::vec3 beside = ViewRight() * (kSideStep * static_cast<float>(lane));
  const std::size_t slot = Show(&enemy, point - enemy.transform().position() + beside,
                                fmt::format("{}", static_cast<int>(std::lround(damage))), shade);
  shown_[slot].value = damage;
  shown_[slot].lane = lane;
}

}  // namespace velquor
