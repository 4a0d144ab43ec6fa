#pragma once
// The game scene's holder of the heads-up widgets: health, ammunition, the wave
// banner and the enemies left. It sits on the heads-up canvas node.
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class UIReferences : public vq::Component {
 public:
  static vq::Ref<UIReferences>& Instance();

  vq::Ref<vq::Text> healthText;
  vq::Ref<vq::UiImage> healthBar;
  vq::Ref<vq::Text> BulletText;
  vq::Ref<vq::UiImage> BulletBar;
  vq::Ref<vq::Animator> wave;
  vq::Ref<vq::Text> waveText;
  vq::Ref<vq::Text> enemiesText;
  vq::Ref<vq::GameObject> reviveIndicators;

  void Awake() override { Instance() = this; }
};

}  // namespace velquor
