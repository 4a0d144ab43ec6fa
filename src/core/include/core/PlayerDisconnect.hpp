#pragma once
// The join check on every player vehicle. On its first frame on the owning device
// (the host's own vehicle too) it asks the host to check this device's version and
// the match's capacity. The host either confirms the vehicle (`checkCompleted`, which
// lifts the device's loading cover) or tells that device to leave with a reason, and
// frees the refused vehicle at once.
#include <string>

#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class PlayerDisconnect : public vq::NetworkBehaviour {
  void OnCmdCheck(std::string version);
  void OnRpcDisconnect(std::string reason, std::string version);

 public:
  static constexpr const char* kGameVersion = "GameVersion";
  static constexpr const char* kGameFull = "GameFull";

  std::string_view networkClassName() const override { return "PlayerDisconnect"; }
  // This device's own vehicle's join check.
  static vq::Ref<PlayerDisconnect>& Instance();

  vq::SyncVar<bool> checkCompleted{*this, 0, "checkCompleted"};

  VQ_COMMAND(PlayerDisconnect, CmdCheck);
  VQ_CLIENT_RPC(PlayerDisconnect, RpcDisconnect);

  void Start() override;

 private:
  // Host: vehicles whose devices the check has already let in, this one aside.
  int AcceptedOthers() const;
  void Refuse(const std::string& reason, const std::string& version);
};

}  // namespace velquor
