/*
 * Loads a scene by name, and sets canPause on the current Pause when there is one.
 */
#include "lobby/AnimationEvent.hpp"

#include "core/Pause.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void AnimationEvent::LoadScene(std::string_view name) { device().scenes().Load(name); }

void AnimationEvent::CanPause() {
  if (Pause* pause = Pause::Instance().get()) pause->canPause = true;
}

}  // namespace velquor
