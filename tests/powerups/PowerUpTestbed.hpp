#pragma once
// A match on the testbed with pickups placed by the test: the host spawns a pickup
// template where it likes, and each device can drive its own vehicle into one.
#include <string>

#include "enemies/EnemyTestbed.hpp"
#include "platform/physics/Collider.hpp"
#include "powerups/PowerUps.hpp"
#include "powerups/PowerUpsHandler.hpp"
#include "vehicle/Shoot.hpp"

namespace vqtest {

struct PowerUpMatch : EnemyMatch {
  explicit PowerUpMatch(int clients) : EnemyMatch(Settings(clients)) {}

  static WaveSettings Settings(int clients) {
    WaveSettings w;
    w.clients = clients;
    w.waves = false;  // no enemies unless the test spawns them
    return w;
  }

  // Host: a pickup of `templateName` at `position`, spawned on every device.
  velquor::PowerUps* SpawnPickup(const std::string& templateName, glm::vec3 position) {
    vq::Device::Scope scope(host());
    vq::GameObject* o = vq::NetworkManager::Of(host()).SpawnFromTemplate(templateName, position, glm::quat(1, 0, 0, 0));
    return o ? o->GetComponent<velquor::PowerUps>() : nullptr;
  }
  // Steps until every device holds its copy of the host's pickup.
  bool Replicated(velquor::PowerUps* hostPickup) {
    return bed.StepUntil([&] {
      for (const auto& d : bed.devices())
        if (!Copy(*d, hostPickup)) return false;
      return true;
    });
  }
  velquor::PowerUps* Copy(vq::Device& device, velquor::PowerUps* hostPickup) {
    return NetTestbed::FindBehaviour<velquor::PowerUps>(device, hostPickup->netId());
  }

  // The device's own vehicle enters the pickup's zone, as its physics reports it.
  void Touch(vq::Device& device, velquor::PowerUps* pickup) {
    vq::Device::Scope scope(device);
    pickup->OnTriggerEnter(*bed.LocalVehicle(device)->gameObject().GetComponent<vq::BoxCollider>());
  }

  glm::vec3 VehiclePosition(vq::Device& device) { return bed.LocalVehicle(device)->transform().position(); }
};

}  // namespace vqtest
