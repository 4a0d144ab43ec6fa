#include "vehicle/FirstMatchHint.hpp"

#include "core/GameState.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/Preferences.hpp"

namespace velquor {

void FirstMatchHint::Start() {
  showing_ = !Preferences::Of(device()).GetYesNo(prefs::kHintShown);
  if (vq::GameObject* o = hint.get()) o->SetActive(showing_);
}

void FirstMatchHint::Update() {
  if (!showing_) return;
  if (const GameState* state = GameState::Instance().get()) wave_ = state->waves.value();
  // The second wave begins: the first is over.
  if (wave_ < 2) return;
  if (vq::GameObject* o = hint.get()) o->SetActive(false);
  Done();
}

void FirstMatchHint::OnDestroy() {
  // The match ends (the round was lost, or the player left) after its first wave began.
  if (showing_ && wave_ >= 1) Done();
}

void FirstMatchHint::Done() {
  showing_ = false;
  Preferences::Of(device()).SetYesNo(prefs::kHintShown, true);
}

}  // namespace velquor
