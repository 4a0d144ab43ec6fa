#pragma once
// A teammate indicator as the match state sees it: each frame the match state offers
// roster entry i to indicator i. The indicator itself (the vehicle's PlayerIndicator)
// lives above the match core, so the match state reaches it through this base.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

class Player;

class TeammateIndicator : public vq::Component {
 public:
  // Unless `vehicle` is this device's own vehicle and not down, the indicator follows
  // it and shows itself. It never hides itself here; it does when its target is gone.
  virtual void Offer(const vq::Ref<Player>& vehicle) = 0;
};

}  // namespace velquor
