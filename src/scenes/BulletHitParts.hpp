#pragma once
// The hit half of a bullet template: damage, effect, trail, hit spark and impact sound.
namespace vq {
class GameObject;
}

namespace velquor {

// Adds the hit parts named for `templateName` to a bullet built with its Bullet.
void AddBulletHitParts(vq::GameObject& root, const char* templateName);

}  // namespace velquor
