/*
 * Makes the kill, down and revive counters accept only values of zero or more, and publishes the
 * local player's copy through Instance.
 */
#include "vehicle/PlayerStats.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

PlayerStats::PlayerStats() {
  for (vq::SyncVar<int>* counter : {&kills, &downs, &revives})
    counter->AcceptOnly([](const int& value) { return value >= 0; });
}

vq::Ref<PlayerStats>& PlayerStats::Instance() { return vq::ClassInstance<PlayerStats>(); }

void PlayerStats::Start() {
  if (isLocalPlayer()) Instance() = this;
}

}  // namespace velquor
