#pragma once
// One vehicle skin: four materials (axle, body, guns, wheels), whether it is owned
// without buying, the name shown in the garage and its price.
//
// `name` identifies the skin: it keys the skin's preferences ("SelectedSkin", name +
// "isBought") and its entry in the cloud record, so it is unique and never changes
// between versions. A skin's position in SkinInfos() is its index in a match
// (`PlayerSkin.skinIndex` travels as that index), so new skins go at the end.
#include <glm/glm.hpp>

#include <span>
#include <string_view>

namespace vq {
class Renderable;
}

namespace velquor {

struct SkinMaterial {
  std::string_view name;  // the renderer's material
  glm::vec4 colour{1.0f};
};

struct SkinInfo {
  std::string_view name;  // identifying name
  SkinMaterial axle;
  SkinMaterial body;
  SkinMaterial guns;
  SkinMaterial wheel;
  bool isFree = false;
  std::string_view skinName;  // shown under the carousel, not translated
  int price = 0;
};

// Every skin in garage order: the garage's `skinInfos` and every vehicle's
// `skinsPrefab` are this one list.
std::span<const SkinInfo> SkinInfos();

// Paints a part with a skin's material; nothing for an absent part.
void Paint(vq::Renderable* part, const SkinMaterial& material);

}  // namespace velquor
