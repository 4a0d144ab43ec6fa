#include "platform/ui/CanvasGroup.hpp"

#include <algorithm>
#include <vector>

#include "platform/runtime/GameObject.hpp"

namespace vq {

namespace {

// Calls `visit` for each enabled group from `object` up, until a group that ignores
// its parents has been visited.
template <class F>
void ForEachGroup(GameObject& object, F&& visit) {
  std::vector<CanvasGroup*> groups;
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    groups.clear();
    t->gameObject().GetComponents(groups);
    bool stop = false;
    for (CanvasGroup* g : groups) {
      if (!g->enabled()) continue;
      visit(*g);
      stop = stop || g->ignoreParentGroups;
    }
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
