#pragma once
// The menu's garage screen, cloud panel and settings panel, each built whole under a
// parent on the menu's screen canvas (places and colours in
// ProgressionScreensLayout.hpp). The menu calls them; the panels start hidden where
// the menu wants them so, and their behaviour is their components' own.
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

// The garage: the carousel (in the world, in front of `camera`) and its widgets under
// `parent`. `menuVehicle` is the vehicle standing in the menu, repainted with the
// selected skin; it may be null.
PlayerSelect& BuildGarage(vq::Device& device, vq::GameObject& parent, vq::Camera& camera, vq::GameObject* menuVehicle);
CloudSave& BuildCloudPanel(vq::Device& device, vq::GameObject& parent);
Settings& BuildSettingsPanel(vq::Device& device, vq::GameObject& parent);
// The quality helpers of a scene: the first start's frame-rate test, the iPhone's
// frame-rate cap and a frame-rate counter in the corner of the screen canvas `hud`.
void BuildQualityHelpers(vq::Device& device, vq::GameObject& hud);

}  // namespace velquor
