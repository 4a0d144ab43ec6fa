#include "core/GameState.hpp"

#include <string>

#include "core/EnemyCounts.hpp"
#include "core/LoadManager.hpp"
#include "core/Pause.hpp"
#include "core/PlayerList.hpp"
#include "core/PowerUpDrops.hpp"
#include "core/TeammateIndicator.hpp"
#include "core/PlayerDisconnect.hpp"
#include "core/UIReferences.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
constexpr const char* kMenuScene = "Menu";

}  // namespace

vq::Ref<GameState>& GameState::Instance() { return vq::ClassInstance<GameState>(); }

void GameState::Awake() { Instance() = this; }

void GameState::OnEnable() {
  // A game scene opened without a session has no match to show: back to the menu.
  vq::NetworkManager* net = device().Find<vq::NetworkManager>();
  if (!net || (!net->serverActive() && !net->clientActive())) {
    if (device().scenes().Contains(kMenuScene)) device().scenes().Load(kMenuScene);
  }
}

void GameState::Start() { StartRoutine(Loaded()); }

vq::Routine GameState::Loaded() {
  // Until the host has accepted this device's own vehicle; a refused device never
  // gets past this and leaves for the menu.
  for (;;) {
    const PlayerDisconnect* check = PlayerDisconnect::Instance().get();
    if (check && check->checkCompleted.value()) break;
    co_await vq::NextFrame{};
  }
  co_await vq::WaitSeconds{kLoadedDelay};
  loaded_ = true;
  // The scene loader's cover lifts, and pausing is allowed once it is gone (the end
  // of its fade allows it). A match with no cover up (started by flags, with no
  // loader or none fading) has nothing to wait for.
  LoadManager* loader = LoadManager::Instance().get();
  if (loader) loader->isLoaded = true;
  if (!loader || !loader->BlocksInput())
    if (Pause* pause = Pause::Instance().get()) pause->canPause = true;
}

void GameState::Update() {
  const float dt = device().clock().deltaTime();
  if (isServer())
    if (const EnemyCounts* spawner = EnemyCounts::Current().get()) enemies.Set(spawner->EnemiesLeft());

  smoothEnemies = static_cast<int>(
      vq::MoveTowards(static_cast<float>(smoothEnemies), static_cast<float>(enemies.value()), kCounterRollRate * dt));
  if (UIReferences* ui = UIReferences::Instance().get())
    if (vq::Text* text = ui->enemiesText.get()) text->text = ":" + std::to_string(smoothEnemies);

  InstantKill();
  Indicators();
}

void GameState::InstantKill() {
  vq::GameObject* indicator = instantKillIndicator.get();
  vq::Animator* animator = indicator ? indicator->GetComponent<vq::Animator>() : nullptr;
  if (instantKill.value()) {
    if (isServer()) {
      killTime.Set(killTime.value() + device().clock().deltaTime());
      if (killTime.value() >= kInstantKillSeconds) instantKill.Set(false);
    }
    if (indicator) indicator->SetActive(true);
    if (animator) {
      animator->SetBool("Disappear", false);
      animator->SetBool("InstantKill", true);
      if (killTime.value() >= kDisappearSeconds) animator->SetBool("Disappear", true);
    }
  } else if (indicator && indicator->activeSelf() && animator) {
    animator->SetBool("InstantKill", false);
    animator->SetBool("Disappear", false);
  }
}

void GameState::Indicators() {
  // Teammate indicators: indicator i follows roster entry i, unless that is the
  // living local vehicle; entries beyond the indicators are skipped.
  const PlayerList* roster = PlayerList::Instance().get();
  if (!roster) return;
  for (std::size_t i = 0; i < roster->players.size() && i < indicators.size(); ++i)
    if (TeammateIndicator* indicator = indicators[i].get()) indicator->Offer(roster->players[i]);
}

void GameState::AddWaves() {
  waves.Set(waves.value() + 1);
  // Every third wave unlocks the next weapon drop while there is one.
  PowerUpDrops* drops = PowerUpDrops::Current().get();
  const int wave = waves.value();
  if (drops && wave % 3 == 0 && wave <= 3 * drops->WeaponCount() - 3) drops->UnlockWeapon(wave / 3);
}

void GameState::SyncWaves(int /*oldInt*/, int newInt) {
  if (UIReferences* ui = UIReferences::Instance().get()) {
    if (vq::Text* text = ui->waveText.get()) text->text = ":" + std::to_string(newInt);
    if (vq::Animator* banner = ui->wave.get()) banner->SetTrigger("NewWave");
  }
  if (vq::SoundSource* sound = waveSound.get()) sound->Play();
}

}  // namespace velquor
