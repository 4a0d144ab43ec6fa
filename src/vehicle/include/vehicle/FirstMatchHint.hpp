#pragma once
// The first match of a device shows how to play (a ControlsLine on the heads-up
// display) until its first wave is over. Once it has gone, with the first wave begun,
// the preference "HintShown" keeps it away from every later match; a match left
// before the first wave shows it again next time.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

class FirstMatchHint : public vq::Component {
 public:
  vq::Ref<vq::GameObject> hint;  // shown while the hint is up

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool showing() const { return showing_; }

 private:
  void Done();

  bool showing_ = false;
  int wave_ = 0;  // the match's wave as last seen
};

}  // namespace velquor
