#pragma once
// Showing and hiding the menu's windows and panels through checked references: a
// reference whose object is gone is simply not shown.
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

inline void SetShown(const vq::Ref<vq::GameObject>& object, bool shown) {
  if (vq::GameObject* o = object.get()) o->SetActive(shown);
}

inline bool IsShown(const vq::Ref<vq::GameObject>& object) {
  const vq::GameObject* o = object.get();
  return o && o->activeSelf();
}

}  // namespace velquor
