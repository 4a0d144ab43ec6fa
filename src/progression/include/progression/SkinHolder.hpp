#pragma once
// One model on the garage's carousel: it glides to its slot, turns back to face the
// side while off centre, and turns on its own (or by the player's drag) when centred.
#include <glm/glm.hpp>

#include <vector>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Renderable.hpp"

namespace velquor {

struct SkinInfo;

class SkinHolder : public vq::Component {
 public:
  // Template settings.
  vq::Ref<vq::Renderable> axle;
  vq::Ref<vq::Renderable> body;
  vq::Ref<vq::Renderable> guns;
  std::vector<vq::Ref<vq::Renderable>> wheels;  // the first two take the wheel material
  float autoRotSpeed = 30.0f;
  float rotSpeed = 1.0f;
  float lerpSpeed = 5.0f;
  float moveSpeed = 8.0f;
  float invisibleMoveSpeed = 20.0f;

  const SkinInfo* skinInfo = nullptr;
  bool isBought = false;
  glm::vec3 pos{0.0f};
  bool isSelected = false;
  bool isInvisible = false;

  void Start() override;
  void Update() override;

  // Paints the model's parts with its skin.
  void Paint();
  // The player drags the model by `horizontalMovement` (pointer units) this frame; only
  // the centred model turns.
  void OnDrag(float horizontalMovement);
  void OnEndDrag() { isDragging = false; }

 private:
  bool isDragging = false;
  float rot = 0.0f;
};

}  // namespace velquor
