#pragma once
// The game scene's pause: shows the pause menu and, in single player only, stops game
// time until the game resumes. Going to the background and coming back both pause, so
// a game returns with its pause menu open. Pausing is allowed once the loading cover
// has lifted (or an animation allows it) and never again once the round is over.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

class Pause : public vq::Component {
 public:
  vq::Ref<vq::GameObject> pauseMenu;
  bool canPause = false;  // scene setting; changed at run time

  static vq::Ref<Pause>& Instance();

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  void PauseGame();
  void ResumeGame();
  // The pause menu is open.
  bool IsPaused() const;
};

}  // namespace velquor
