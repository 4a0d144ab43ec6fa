#pragma once
// The roster: every player vehicle present on this device, in the order of their
// first frames here. On the host it decides, once, that all expected players have
// joined; the replicated flag then releases the waves and ammunition everywhere.
#include <vector>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/Routine.hpp"

namespace velquor {

class Player;

class PlayerList : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "PlayerList"; }
  static vq::Ref<PlayerList>& Instance();

  std::vector<vq::Ref<Player>> players;
  vq::SyncVar<bool> allPlayersJoined{*this, 0, "allPlayersJoined"};

  void Awake() override;
  void Start() override;

 private:
  vq::Routine Lifetime();
  // Host: vehicles here that the join check has not let in yet.
  int UncheckedVehicles() const;
};

}  // namespace velquor
