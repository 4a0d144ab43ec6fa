#pragma once
// A vehicle's health. So far only the downed flag that stops steering and driving;
// damage, downs and revives build on it.
#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class Health : public vq::NetworkBehaviour {
  void OnCmdSyncState(bool value) { isDead.Set(value); }

 public:
  std::string_view networkClassName() const override { return "Health"; }
  static vq::Ref<Health>& Instance();

  vq::SyncVar<bool> isDead{*this, 0, "isDead"};

  vq::Command<&Health::OnCmdSyncState> CmdSyncState{*this, "CmdSyncState"};
  void Start() override;
};

}  // namespace velquor
