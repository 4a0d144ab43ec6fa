#pragma once
// A vehicle's counters for the leaderboard: enemies killed by its hits, times it went
// down and teammates it revived. Only the host counts them, one at a time.
#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class PlayerStats : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "PlayerStats"; }
  // The local vehicle's counters on this device.
  static vq::Ref<PlayerStats>& Instance();

  // The host only ever counts up: a negative count from the wire is refused.
  PlayerStats();

  vq::SyncVar<int> kills{*this, 0, "kills"};
  vq::SyncVar<int> downs{*this, 1, "downs"};
  vq::SyncVar<int> revives{*this, 2, "revives"};

  void Start() override;
};

}  // namespace velquor
