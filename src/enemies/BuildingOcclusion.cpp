#include "enemies/BuildingOcclusion.hpp"

#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
// A look switched on shows even when its object started hidden; a look switched off
// only stops drawing, so a renderer on the building's own object never takes the
// building's collider with it.
void Show(vq::Renderable* look, bool shown) {
  if (!look) return;
  look->SetEnabled(shown);
  if (shown && !look->gameObject().activeSelf()) look->gameObject().SetActive(true);
}
}  // namespace

void BuildingOcclusion::Start() { mainCamera = vq::Camera::Main(device()); }

const vq::GameObject* BuildingOcclusion::switchedBuilding() const {
  if (buildingMeshes.size() < 2) return nullptr;
  const vq::Renderable* second = buildingMeshes[1].get();
  if (!second || !second->enabled() || !second->gameObject().activeSelf()) return nullptr;
  const vq::Renderable* first = buildingMeshes[0].get();
  return first ? &first->gameObject() : nullptr;
}

void BuildingOcclusion::SwitchBack() {
  if (buildingMeshes.size() < 2) return;
  Show(buildingMeshes[0].get(), true);
  Show(buildingMeshes[1].get(), false);
}

void BuildingOcclusion::Update() {
  const vq::Camera* camera = mainCamera.get();
  if (!camera) return;
  vq::RaycastHit hit;
  if (!device().Get<vq::PhysicsWorld>().Linecast(camera->transform().position(), transform().position() + offset,
                                                 hit, layerMask, vq::QueryTriggers::Ignore))
    return;
  vq::Collider* blocker = hit.collider;
  if (blocker && blocker->CompareTag(kBuildingTag)) {
    std::vector<vq::Renderable*> looks = blocker->gameObject().GetComponentsInChildren<vq::Renderable>(true);
    if (looks.size() >= 2) {
      SwitchBack();
      buildingMeshes.assign(looks.begin(), looks.end());
      Show(looks[0], false);
      Show(looks[1], true);
      return;
    }
    device().log().Warning("{} is tagged \"{}\" but has {} looks, not two; it stays as it is",
                           blocker->gameObject().name(), kBuildingTag, looks.size());
  }
  // Anything else in the line: the switched building (still remembered) looks normal.
  SwitchBack();
}

}  // namespace velquor
