#pragma once
// The scenes around a match: "Logo" (the start-up logo, which fades into the menu),
// "Menu", and the loading cover's template that both use; and the pause menu of the
// game scene. All built in code, their tuning in MenuLayout.hpp.
namespace vq {
class Device;
}

namespace velquor {

struct MenuSceneLayout {
  static constexpr const char* kLogoSceneName = "Logo";
  static constexpr const char* kMenuSceneName = "Menu";
  static constexpr const char* kLoadManagerTemplate = "LoadManager";
};

// Registers "Logo", "Menu" and the loading cover's template on `device`.
void RegisterMenuContent(vq::Device& device);
void BuildLogoScene(vq::Device& device);
void BuildMenuScene(vq::Device& device);
// The game scene's pause button and pause menu, with its Pause, and the wallet when
// the game scene is the first scene of a run.
void BuildGamePause(vq::Device& device);

}  // namespace velquor
