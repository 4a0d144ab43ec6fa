/*
 * Holds player input back while the loading cover blocks input or the pause menu is open; a
 * missing object holds nothing back.
 */
#include "core/PlayerInputHold.hpp"

#include "core/LoadManager.hpp"
#include "core/Pause.hpp"

namespace velquor {

bool PlayerInputHeldBack() {
  if (const LoadManager* loader = LoadManager::Instance().get(); loader && loader->BlocksInput()) return true;
  const Pause* pause = Pause::Instance().get();
  return pause && pause->IsPaused();
}

}  // namespace velquor
