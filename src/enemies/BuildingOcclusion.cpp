/*
 * Keeps buildings from hiding the subject by casting a line each late frame from the main camera
 * to the subject, or to this object when no subject source is set. When a tagged building blocks
 * the line, its first look is swapped for its second. The blocker and its looks are remembered
 * between frames, so the hierarchy is walked only when a different building gets in the way. Any
 * other hit swaps the looks back, while a line that hits nothing leaves them as they are.
 */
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

void BuildingOcclusion::Start() {
  mainCamera = vq::Camera::Main(device());
  constexpr std::size_t kLooksPerBuilding = 4;
  looks_.reserve(kLooksPerBuilding);
  buildingMeshes.reserve(kLooksPerBuilding);
}

// Null unless the second look is currently switched on; otherwise the object that carries the
// first look.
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

void BuildingOcclusion::LateUpdate() {
  const vq::Camera* camera = mainCamera.get();
  const vq::GameObject* kept = subject ? subject() : &gameObject();
  if (!camera || !kept) return;
  vq::RaycastHit hit;
  if (!device().Get<vq::PhysicsWorld>().Linecast(camera->transform().position(), kept->transform().position() + offset,
                                                 hit, layerMask, vq::QueryTriggers::Ignore))
    return;
  vq::Collider* blocker = hit.collider;
  if (blocker && blocker->CompareTag(kBuildingTag)) {
    if (building.get() != blocker) {
      looks_.clear();
      blocker->gameObject().VisitHierarchy(true, [this](vq::GameObject& o) {
        o.GetComponents(looks_);
        return true;
      });
      // Has to come before buildingMeshes is cleared, since that list still holds the previous
      // building's looks; cleared first, that building would stay switched.
      SwitchBack();
      // Remembered even if it turns out to have too few looks, so the warning is logged once per
      // newly met blocker, not every frame.
      building = blocker;
      buildingMeshes.clear();
      if (looks_.size() < 2) {
        device().log().Warning("{} is tagged \"{}\" but has {} looks, not two; it stays as it is",
                               blocker->gameObject().name(), kBuildingTag, looks_.size());
        return;
      }
      for (vq::Renderable* look : looks_) buildingMeshes.emplace_back(look);
    }
    if (buildingMeshes.size() < 2) return;
    Show(buildingMeshes[0].get(), false);
    Show(buildingMeshes[1].get(), true);
    return;
  }
  // Anything else in the line: the switched building (still remembered) looks normal.
  SwitchBack();
}

}  // namespace velquor
