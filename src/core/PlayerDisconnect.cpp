#include "core/PlayerDisconnect.hpp"

#include "core/JoinRefusal.hpp"
#include "core/MatchCapacity.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PlayerDisconnect>& PlayerDisconnect::Instance() { return vq::ClassInstance<PlayerDisconnect>(); }

void PlayerDisconnect::Start() {
  if (!isLocalPlayer()) return;
  Instance() = this;
  CmdCheck(std::string(vq::ApplicationInfo::Version()));
}

int PlayerDisconnect::AcceptedOthers() const {
  int accepted = 0;
  device().VisitComponents<PlayerDisconnect>([&](PlayerDisconnect& other) {
    if (&other != this && other.checkCompleted.value()) ++accepted;
    return true;
  });
  return accepted;
}

void PlayerDisconnect::OnCmdCheck(std::string version) {
  // Versions are compared as texts: any difference, even in letter case, refuses.
  if (version != vq::ApplicationInfo::Version()) {
    Refuse(kGameVersion, std::string(vq::ApplicationInfo::Version()));
    return;
  }
  // The devices already let in plus this one. (Counting the roster instead would let
  // two devices that join at once for the last seat count each other, and both would
  // be refused; this way the first checked gets the seat.)
  if (MatchCapacity() < AcceptedOthers() + 1) {
    Refuse(kGameFull, "");
    return;
  }
  checkCompleted.Set(true);
}

void PlayerDisconnect::Refuse(const std::string& reason, const std::string& version) {
  device().log().Info("join check: refused the device of vehicle {} ({})", netId(), reason);
  RpcDisconnect(reason, version);
  // The refused vehicle goes at once, everywhere, so it neither holds a seat nor
  // counts in anyone's roster while its device leaves; its connection closes once the
  // reason is on its way, so it holds no transport slot either.
  if (isLocalPlayer()) return;
  if (const vq::NetworkIdentity* id = identity())
    vq::NetworkManager::Of(device()).CloseAfterFlush(id->ownerConnection(), "refused by the join check");
  device().Destroy(gameObject());
}

void PlayerDisconnect::OnRpcDisconnect(std::string reason, std::string version) {
  // Only the owning device leaves; the host's own client never stops on this.
  if (!isLocalPlayer()) return;
  vq::NetworkManager& net = vq::NetworkManager::Of(device());
  if (net.serverActive()) return;
  JoinRefusal& refusal = device().Get<JoinRefusal>();
  if (reason == kGameVersion) {
    refusal.exception = Exceptions::GameVersion;
    refusal.version = version;
  } else if (reason == kGameFull) {
    refusal.exception = Exceptions::GameFull;
  } else {
    device().log().Warning("join check: unknown refusal reason \"{}\"", reason);
  }
  net.StopClient();
}

}  // namespace velquor
