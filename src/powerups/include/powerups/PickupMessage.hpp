#pragma once
// What a pickup's popup over the vehicle says, in the device's language: a weapon's
// name and the ammunition it came with, the ammunition or health added (or that there
// was no room for more), a bomb's name, the instant kill and how long it lasts.
#include <string>

#include "powerups/PowerUps.hpp"

namespace velquor {

// `ammunitionAdded` and `healthAdded`: what the pickup changed on this device's vehicle.
std::string PickupMessage(PowerUps::PowerUpType type, int ammunitionAdded, int healthAdded);

}  // namespace velquor
