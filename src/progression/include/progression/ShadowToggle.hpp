#pragma once
// A stand-alone shadows switch with a key of its own ("Shadow"), apart from the
// settings panel's "Shadows".
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Toggle.hpp"

namespace velquor {

class ShadowToggle : public vq::Component {
 public:
  vq::Ref<vq::Toggle> toggle;

  void Start() override;
  void OnValueChange();
};

}  // namespace velquor
