#pragma once
// What a pickup gave, in a short popup over the local vehicle (the ammunition added,
// the new weapon, the health, the bomb, the instant kill), following the vehicle as
// it rises and fades.
#include <string>

#include <glm/glm.hpp>

#include "vehicle/FloatingLabels.hpp"

namespace velquor {

class PickupPopup : public FloatingLabels {
 public:
  static vq::Ref<PickupPopup>& Instance();

  // Scene settings: where over the vehicle the popup starts.
  glm::vec3 offset{0.0f, 2.0f, 0.0f};

  void ShowOver(const vq::GameObject& vehicle, const std::string& text, glm::vec4 colour);

  void Awake() override { Instance() = this; }
};

}  // namespace velquor
