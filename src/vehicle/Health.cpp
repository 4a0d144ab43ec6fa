#include "vehicle/Health.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<Health>& Health::Instance() { return vq::ClassInstance<Health>(); }

void Health::SetUpRemoteCalls(vq::RemoteCalls& calls) const {
  calls.Command("CmdSyncState", &Health::OnCmdSyncState);
}

void Health::Start() {
  if (isLocalPlayer()) Instance() = this;
}

}  // namespace velquor
