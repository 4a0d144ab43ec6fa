#include "vehicle/PlayerStats.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PlayerStats>& PlayerStats::Instance() { return vq::ClassInstance<PlayerStats>(); }

void PlayerStats::Start() {
  if (isLocalPlayer()) Instance() = this;
}

}  // namespace velquor
