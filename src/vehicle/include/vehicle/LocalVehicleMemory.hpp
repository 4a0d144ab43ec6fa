#pragma once
// What only the owning device knows of its vehicle: the health points and the
// ammunition (the host never has them). The local vehicle writes them here every
// frame, so a device that comes back after a drop and is handed the same vehicle
// again starts it with them. Kept in this device's memory only, never stored.
namespace vq {
class Device;
}

namespace velquor {

struct LocalVehicleMemory {
  bool held = false;  // a local vehicle has written here
  int health = 0;
  int bullets = 0;

  static LocalVehicleMemory& Of(vq::Device& device);
  // This device was just handed back the vehicle it had before a drop.
  static bool Rejoined(vq::Device& device);
};

}  // namespace velquor
