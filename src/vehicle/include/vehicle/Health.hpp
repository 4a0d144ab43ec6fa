#pragma once
// A vehicle's health. So far only the downed flag that stops steering and driving;
// damage, downs and revives build on it.
#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class Health : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "Health"; }
  static vq::Ref<Health>& Instance();

  vq::SyncVar<bool> isDead{*this, 0, "isDead"};

  void CmdSyncState(bool value) { SendCommand("CmdSyncState", value); }
  void SetUpRemoteCalls(vq::RemoteCalls& calls) const override;
  void Start() override;

 private:
  void OnCmdSyncState(bool value) { isDead.Set(value); }
};

}  // namespace velquor
