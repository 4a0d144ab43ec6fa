/*
 * Reaches the vehicle memory kept for a device; Rejoined holds only when its held flag is set and
 * the network state is Rejoined.
 */
#include "vehicle/LocalVehicleMemory.hpp"

#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

LocalVehicleMemory& LocalVehicleMemory::Of(vq::Device& device) { return device.Get<LocalVehicleMemory>(); }

bool LocalVehicleMemory::Rejoined(vq::Device& device) {
  return Of(device).held && vq::NetworkManager::Of(device).rejoinState() == vq::NetworkManager::RejoinState::Rejoined;
}

}  // namespace velquor
