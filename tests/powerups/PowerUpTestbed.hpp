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

  // The device claims a pickup of `templateName` as it would after driving over it,
  // one the host placed a few units out from its vehicle (within the host's reach for
  // a claim, outside every vehicle's zone), so the effect's command that follows is
  // the test's to send. True once the host has taken the claim.
  bool ClaimNearby(vq::Device& device, const std::string& templateName) {
    glm::vec3 out = VehiclePosition(device);
    out.y = 0.0f;
    out = glm::length(out) > 0.1f ? glm::normalize(out) : glm::vec3(1.0f, 0.0f, 0.0f);
    velquor::PowerUps* hostPickup = SpawnPickup(templateName, VehiclePosition(device) + 7.0f * out);
    if (!hostPickup || !Replicated(hostPickup)) return false;
    {
      vq::Device::Scope scope(device);
      On<velquor::PowerUpsHandler>(device, bed.LocalVehicle(device))
          ->CmdSyncBehavior(&Copy(device, hostPickup)->gameObject());
    }
    return bed.StepUntil([&] { return !hostPickup->isAvailable.value(); }, 10);
  }
};

}  // namespace vqtest
