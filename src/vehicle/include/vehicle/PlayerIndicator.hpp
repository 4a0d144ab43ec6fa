#pragma once
// Points at a teammate: on screen it sits above the vehicle, off screen it slides to
// the screen's edge with an arrow turned towards the vehicle. Over a downed vehicle
// the arrow fades out and an orange revive marker fades in.
#include <glm/glm.hpp>

#include "core/TeammateIndicator.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class PlayerIndicator : public TeammateIndicator {
 public:
  static constexpr float kFadeRate = 2.0f;  // alpha per second: half a second for a full fade
  static constexpr glm::vec3 kArrowColour{1.0f, 1.0f, 1.0f};
  static constexpr glm::vec3 kReviveColour{1.0f, 185.0f / 255.0f, 0.0f};

  // Scene settings.
  vq::Ref<vq::GameObject> target;
  vq::Ref<vq::RectNode> indicator;
  vq::Ref<vq::UiImage> arrow;
  vq::Ref<vq::RectNode> reviveHolder;
  vq::Ref<vq::UiImage> revive;
  vq::Ref<vq::Text> reviveText;
  glm::vec3 offset{0.0f};

  void Offer(const vq::Ref<Player>& vehicle) override;
  void Start() override;
  void Update() override;

  // In front of the camera and strictly inside the screen.
  bool IsTargetVisible(const glm::vec3& screenPosition) const;
  // Where the indicator goes for an off-screen target at `screenPoint` (screen pixels,
  // depth in z), and the arrow's rotation in degrees.
  struct EdgePlacement {
    glm::vec2 position{0.0f};
    float arrowDegrees = 0.0f;
  };
  EdgePlacement PlaceAtEdge(const glm::vec3& screenPoint);

 private:
  glm::vec2 screenSize() const;

  vq::Ref<vq::Camera> mainCamera;
  glm::vec3 screenCentre{0.0f};
};

}  // namespace velquor
