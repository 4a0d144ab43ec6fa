#pragma once
// The menu's garage screen, cloud panel and settings panel, each built whole under a
// parent on the menu's screen canvas (places and colours in
// ProgressionScreensLayout.hpp). The menu calls them; the panels start hidden where
// the menu wants them so, and their behaviour is their components' own.
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Renderable.hpp"

namespace vq {
class Camera;
class Device;
class GameObject;
}  // namespace vq

namespace velquor {

class CloudSave;
class PlayerSelect;
class Settings;

// The carousel model's template, "SkinHolder": a small vehicle whose parts take a skin.
inline constexpr const char* kSkinHolderTemplate = "SkinHolder";
void RegisterSkinHolderTemplate(vq::Device& device);

// The look of a vehicle whose parts take a skin (the carousel's models and the vehicle
// standing in the menu): "Body", "Axle", "Turret" (the guns) and the two wheels
// "LeftWheel" and "RightWheel", under `root`.
struct SkinnedParts {
  vq::Ref<vq::Renderable> body, axle, guns;
  std::vector<vq::Ref<vq::Renderable>> wheels;
};
SkinnedParts BuildSkinnedLook(vq::GameObject& root);

// The garage: the carousel (in the world, on the pedestal at `pedestalTop`, facing
// `camera`) and its widgets under `parent`, which it covers. The garage itself lives
// on the carousel, so it wakes with the menu and paints `menuVehicle` (the vehicle
// standing in the menu, which may be null) in the selected skin from the first frame.
PlayerSelect& BuildGarage(vq::Device& device, vq::GameObject& parent, vq::Camera& camera, vq::GameObject* menuVehicle,
                          glm::vec3 pedestalTop);
// The cloud panel and the settings panel, built into a panel's box (`panel`): the box
// keeps its title at its top and its Close at its bottom, and they use the band
// between (sizes in ProgressionScreensLayout.hpp).
CloudSave& BuildCloudPanel(vq::Device& device, vq::GameObject& panel);
Settings& BuildSettingsPanel(vq::Device& device, vq::GameObject& panel);
// The quality helpers of a scene: the first start's frame-rate test, the iPhone's
// frame-rate cap and a frame-rate counter in the corner of the screen canvas `hud`.
void BuildQualityHelpers(vq::Device& device, vq::GameObject& hud);

}  // namespace velquor
