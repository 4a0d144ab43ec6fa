#include "platform/ui/CanvasGroup.hpp"

#include <algorithm>

#include "platform/runtime/GameObject.hpp"

namespace vq {

namespace {

// Calls `visit` for each enabled group from `object` up, until a group that ignores
// its parents has been visited.
// Asked for every widget of every drawn frame, so it walks without allocating.
template <class F>
void ForEachGroup(GameObject& object, F&& visit) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    t->gameObject().ForEachComponent<CanvasGroup>([&](CanvasGroup& g) {
      if (!g.enabled()) return;
      visit(g);
      stop = stop || g.ignoreParentGroups;
    });
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(GameObject& object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&](CanvasGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
  return alpha;
}

bool CanvasGroup::IsInteractable(GameObject& object) {
  bool interactable = true;
  ForEachGroup(object, [&](CanvasGroup& g) { interactable = interactable && g.interactable; });
  return interactable;
}

bool CanvasGroup::BlocksRaycasts(GameObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&](CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  return blocks;
}

}  // namespace vq
