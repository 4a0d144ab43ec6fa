#include "core/Pause.hpp"

#include "core/MatchCapacity.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<Pause>& Pause::Instance() { return vq::ClassInstance<Pause>(); }

void Pause::Awake() { Instance() = vq::Ref<Pause>(this); }

void Pause::OnApplicationPause(bool) { PauseGame(); }

void Pause::PauseGame() {
  if (!canPause) return;
  // Other players' games run on: only a match of one can stop time.
  // (MatchCapacity is Menu::PlayersAmount, 1 in single player.)
  if (MatchCapacity() == 1) device().clock().SetTimeScale(0.0f);
  if (vq::GameObject* menu = pauseMenu.get()) menu->SetActive(true);
}

void Pause::ResumeGame() {
  if (vq::GameObject* menu = pauseMenu.get()) menu->SetActive(false);
  device().clock().SetTimeScale(1.0f);
}

bool Pause::IsPaused() const {
  const vq::GameObject* menu = pauseMenu.get();
  return menu && menu->activeSelf();
}

}  // namespace velquor
