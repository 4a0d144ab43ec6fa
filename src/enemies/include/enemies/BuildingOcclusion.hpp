#pragma once
// Keeps an object in the camera's view: while a building (a collider tagged
// "Building" with two looks) stands between the camera and the object, the building
// shows its second, see-through look. Only the looks change; the building still
// blocks everything it blocked.
#include <glm/glm.hpp>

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

  void Start() override;
  void Update() override;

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
