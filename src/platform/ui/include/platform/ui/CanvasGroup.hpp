#pragma once
// Fades and gates a whole subtree of widgets: `alpha` multiplies the drawn alpha of
// everything below (groups above it multiply in too, unless `ignoreParentGroups`),
// `interactable` false makes buttons, toggles and input fields below ignore the
// pointer, and `blocksRaycasts` false lets pointers pass through the subtree to what
// lies beneath. A disabled group has no effect.
#include "platform/runtime/Component.hpp"

namespace vq {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The effect of every group on `object` and above it.
  static float EffectiveAlpha(GameObject& object);
  static bool IsInteractable(GameObject& object);
  static bool BlocksRaycasts(GameObject& object);
};

}  // namespace vq
