#pragma once
// Keeps an object in the camera's view: while a building (a collider tagged
// "Building" with two looks) stands between the camera and the object, the building
// shows its second, see-through look. Only the looks change; the building still
// blocks everything it blocked. The line is cast after the frame's moves (the camera
// rig's included), from where the camera is to where the object is, so a building is
// see-through exactly while it hides the object.
#include <glm/glm.hpp>

#include <functional>
#include <vector>

#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Renderable.hpp"

namespace velquor {

class BuildingOcclusion : public vq::Component {
 public:
  static constexpr const char* kBuildingTag = "Building";

  // Scene settings.
  glm::vec3 offset{0.0f};                    // added to the object's position: the point kept in view
  vq::LayerMask layerMask = vq::kAllLayers;  // what the camera's line can meet
  // The object kept in view, asked each frame; unset, this component's own object. A
  // component on the camera rig keeps the vehicle the rig follows, not the rig, which
  // trails it. Nothing changes in a frame without one.
  std::function<const vq::GameObject*()> subject;

  void Start() override;
  void LateUpdate() override;

  // The building whose looks are switched now, if any.
  const vq::GameObject* switchedBuilding() const;

 private:
  void SwitchBack();

  vq::Ref<vq::Camera> mainCamera;
  std::vector<vq::Ref<vq::Renderable>> buildingMeshes;
  vq::Ref<vq::Collider> building;       // whose looks buildingMeshes are
  std::vector<vq::Renderable*> looks_;  // reused for each newly met building
};

}  // namespace velquor
