#pragma once
// The game scene's arena: ground, a closed outer wall, buildings (tag "Building",
// each with two looks), loose stones with trigger zones, spawn points, and the
// navigation mesh over it all. Static layout, built in code; every value lives in
// ArenaLayout.hpp.
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Ref.hpp"

namespace vq {
class Device;
class GameObject;
}  // namespace vq

namespace velquor {

enum class ArenaPiece { Ground, Wall, Building, Stone };

// Called for each look object made (grounds, walls and stones have one look; a
// building has two, `lookIndex` 0 the normal one and 1 the see-through one, the
// second starting inactive) so that the windowed game can give it a mesh renderer.
// `size` is the piece's full size (a stone's is its diameter on each axis).
using ArenaLookMaker =
    std::function<void(vq::GameObject& look, ArenaPiece piece, int lookIndex, const glm::vec3& size)>;

// The objects made, for the game scene to add its behaviours (stones get their
// StonesRigidbody, spawn points their SpawnPoint).
struct ArenaObjects {
  vq::Ref<vq::GameObject> root;
  vq::Ref<vq::GameObject> ground;
  std::vector<vq::Ref<vq::GameObject>> walls;
  std::vector<vq::Ref<vq::GameObject>> buildings;
  std::vector<vq::Ref<vq::GameObject>> stones;  // each has a kinematic body and a trigger zone child
  std::vector<vq::Ref<vq::GameObject>> spawnPoints;
};

// Builds the arena into the device's current scene, sets the arena's layer collision
// matrix on the device's physics world, and (re)builds the navigation mesh from the
// arena's static colliders. Safe inside a scene builder (before the objects wake).
ArenaObjects BuildArena(vq::Device& device, const ArenaLookMaker& makeLook = {});

// Rebuilds the device's navigation mesh from the static ground, wall and building
// colliders of the scene; false (with an error line) when that fails.
bool BuildArenaNavMesh(vq::Device& device);

// The enemy spawn points' positions (at ground level).
std::span<const glm::vec3> ArenaSpawnPoints();

}  // namespace velquor
