#include "progression/SkinInfo.hpp"

#include <array>

#include "platform/runtime/Renderable.hpp"

namespace velquor {

namespace {
// Prices against the round's reward (one coin for every 2.3 kills). Measured on the
// game's difficulty table, a newcomer who only stands and fires at the nearest enemy
// earns about 12 a round (wave 4); a lone bot, which plays about as well as a practised
// player, about 88 in a round of some six minutes (wave 10), a member of a team of four
// about 68. So a newcomer's first three or four rounds buy the cheapest skin, and the
// dearest takes a practised player some two evenings of a dozen rounds, a newcomer who
// gets better on the way a few more.
constexpr glm::vec4 kDarkGrey{0.25f, 0.25f, 0.28f, 1.0f};
constexpr glm::vec4 kGunmetal{0.2f, 0.2f, 0.22f, 1.0f};
constexpr glm::vec4 kTyre{0.1f, 0.1f, 0.1f, 1.0f};

// clang-format off
constexpr std::array<SkinInfo, 8> kSkins{{
    {"Classic", {"axle", kDarkGrey}, {"body", {0.93f, 0.42f, 0.12f, 1.0f}}, {"guns", kGunmetal}, {"wheel", kTyre},
     true, "Classic", 0},
    {"Forest", {"axle", kDarkGrey}, {"body", {0.24f, 0.52f, 0.25f, 1.0f}}, {"guns", {0.3f, 0.27f, 0.2f, 1.0f}},
     {"wheel", kTyre}, true, "Forest", 0},
    {"Ocean", {"axle", {0.8f, 0.82f, 0.85f, 1.0f}}, {"body", {0.14f, 0.4f, 0.78f, 1.0f}}, {"guns", kGunmetal},
     {"wheel", kTyre}, false, "Ocean", 40},
    {"Desert", {"axle", {0.45f, 0.36f, 0.25f, 1.0f}}, {"body", {0.86f, 0.74f, 0.5f, 1.0f}},
     {"guns", {0.5f, 0.4f, 0.28f, 1.0f}}, {"wheel", {0.2f, 0.16f, 0.12f, 1.0f}}, false, "Desert", 150},
    {"Candy", {"axle", {1.0f, 1.0f, 1.0f, 1.0f}}, {"body", {0.95f, 0.45f, 0.7f, 1.0f}},
     {"guns", {0.55f, 0.85f, 0.95f, 1.0f}}, {"wheel", {0.35f, 0.2f, 0.4f, 1.0f}}, false, "Candy", 350},
    {"Midnight", {"axle", kGunmetal}, {"body", {0.1f, 0.1f, 0.2f, 1.0f}}, {"guns", {0.55f, 0.2f, 0.85f, 1.0f}},
     {"wheel", kTyre}, false, "Midnight", 650},
    {"Lava", {"axle", {0.15f, 0.1f, 0.1f, 1.0f}}, {"body", {0.85f, 0.15f, 0.08f, 1.0f}},
     {"guns", {1.0f, 0.6f, 0.1f, 1.0f}}, {"wheel", {0.12f, 0.05f, 0.05f, 1.0f}}, false, "Lava", 1100},
    {"Gold", {"axle", {0.3f, 0.25f, 0.1f, 1.0f}}, {"body", {0.95f, 0.78f, 0.25f, 1.0f}},
     {"guns", {0.75f, 0.6f, 0.2f, 1.0f}}, {"wheel", kTyre}, false, "Gold", 2000},
}};
// clang-format on
}  // namespace

std::span<const SkinInfo> SkinInfos() { return {kSkins.data(), kSkins.size()}; }

void Paint(vq::Renderable* part, const SkinMaterial& material) {
  if (!part) return;
  part->material = std::string(material.name);
  part->colour = material.colour;
}

}  // namespace velquor
