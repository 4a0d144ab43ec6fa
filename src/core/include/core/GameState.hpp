#pragma once
// The match state: the wave number, the enemies left in the wave and the instant-kill
// period. The host owns the values; every device shows them on the heads-up display
// (the wave banner with its horn, the rolling enemies counter, the instant-kill
// indicator) and lifts the game scene's loading cover once its join check passed.
#include "platform/audio/SoundSource.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Routine.hpp"

#include <vector>

namespace velquor {

class TeammateIndicator;

class GameState : public vq::NetworkBehaviour {
  void SyncWaves(int oldInt, int newInt);

 public:
  // The instant-kill period ends this long after it starts; its indicator begins to
  // disappear this long in.
  static constexpr float kInstantKillSeconds = 10.0f;
  static constexpr float kDisappearSeconds = 7.0f;
  // The displayed enemy count rolls by at most this many per second.
  static constexpr float kCounterRollRate = 200.0f;
  static constexpr float kLoadedDelay = 0.5f;

  std::string_view networkClassName() const override { return "GameState"; }
  static vq::Ref<GameState>& Instance();

  // Scene settings.
  vq::Ref<vq::GameObject> instantKillIndicator;  // animator bools "InstantKill", "Disappear"
  vq::Ref<vq::SoundSource> waveSound;
  std::vector<vq::Ref<TeammateIndicator>> indicators;  // one per roster slot, in roster order

  vq::SyncVar<int> waves{*this, 0, "waves", &GameState::SyncWaves};
  vq::SyncVar<int> enemies{*this, 1, "enemies"};
  vq::SyncVar<bool> instantKill{*this, 2, "instantKill"};
  vq::SyncVar<float> killTime{*this, 3, "killTime"};
  int smoothEnemies = 0;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  // Host: the spawner starts a wave.
  void AddWaves();
  // True once this device lifted its loading cover.
  bool loaded() const { return loaded_; }

 private:
  vq::Routine Loaded();
  void InstantKill();
  void Indicators();
  bool loaded_ = false;
};

}  // namespace velquor
