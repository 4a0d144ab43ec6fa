#pragma once
// The hit half of a bullet template: damage, effect, trail, hit spark and impact sound.
#include <string_view>

#include "vehicle/Shoot.hpp"

namespace vq {
class GameObject;
}

namespace velquor {

// Adds the hit parts named for `templateName` to a bullet built with its Bullet.
void AddBulletHitParts(vq::GameObject& root, const char* templateName);
// What the bullet of `templateName` does when it hits, for the gun's host checks.
Shoot::WeaponHit WeaponHitOf(std::string_view templateName);

}  // namespace velquor
