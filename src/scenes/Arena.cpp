/*
 * Builds the arena's object tree from the layout's constants and then the navigation mesh over it.
 * Each solid piece carries its collider itself, while its visible form is a child object that the
 * caller's `makeLook` fills, so the physics is the same with or without visuals. Enemies' ground
 * comes from those colliders, which is why the mesh is built after the pieces. The navigation half
 * can also be called on its own for a device that already has its colliders.
 */
#include "scenes/Arena.hpp"

#include <glm/gtc/quaternion.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/nav/NavWorld.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "enemies/StonesRigidbody.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/ArenaLayout.hpp"

namespace velquor {

namespace {

using namespace arena;

vq::GameObject& Piece(vq::Device& device, vq::GameObject& parent, const std::string& name, int layer,
                      const glm::vec3& position) {
  vq::GameObject& o = device.CreateObject(name, &parent);
  o.SetLayer(layer);
  o.transform().SetPosition(position);
  return o;
}

// The child is made even when `makeLook` is empty, so the tree keeps the same names and shape
// without visuals. Its active state is set before the maker runs, so a look that starts hidden is
// already inactive when its parts are added.
void Look(vq::Device& device, vq::GameObject& owner, const char* name, ArenaPiece piece, int index,
          const glm::vec3& size, const ArenaLookMaker& makeLook, bool active) {
  vq::GameObject& look = device.CreateObject(name, &owner);
  look.SetLayer(owner.layer());
  look.SetActive(active);
  if (makeLook) makeLook(look, piece, index, size);
}

}  // namespace

ArenaObjects BuildArena(vq::Device& device, const ArenaLookMaker& makeLook) {
  vq::Device::Scope scope(device);
  vq::PhysicsWorld& physics = device.Get<vq::PhysicsWorld>();
  for (const auto& [a, b] : kLayersApart) physics.SetLayerCollision(a, b, false);

  ArenaObjects out;
  vq::GameObject& root = device.CreateObject("Arena");
  out.root = root;

  // Lowering the centre by half the thickness puts the slab's top at height 0, the level that the
  // building and stone heights below are counted from.
  vq::GameObject& ground = Piece(device, root, "Ground", kLayerGround, {0.0f, -kGroundThickness * 0.5f, 0.0f});
  ground.AddComponent<vq::BoxCollider>(kGroundCollider);
  Look(device, ground, "Look", ArenaPiece::Ground, 0, kGroundLookSize, makeLook, true);
  out.ground = ground;

  // The outer wall: four slabs overlapping at the corners, so the arena is closed.
  for (const WallSpec& spec : kWalls) {
    vq::GameObject& wall = Piece(device, root, spec.name, kLayerWall, WallLookPosition(spec));
    wall.AddComponent<vq::BoxCollider>(WallCollider(spec));
    Look(device, wall, "Look", ArenaPiece::Wall, 0, WallLookSize(spec), makeLook, true);
    out.walls.emplace_back(wall);
  }

  // Buildings: the collider carries the tag; two looks, the second off.
  for (std::size_t i = 0; i < kBuildings.size(); ++i) {
    const BuildingSpec& spec = kBuildings[i];
    // The spec's centre is at the foot of the building, so half the height is added: a building 6
    // high with its centre at 0 is placed at 3 and reaches from 0 to 6.
    vq::GameObject& building = Piece(device, root, "Building" + std::to_string(i + 1), kLayerBuilding,
                                     spec.center + glm::vec3(0.0f, spec.size.y * 0.5f, 0.0f));
    building.SetTag(kBuildingTag);
    building.transform().SetRotation(glm::angleAxis(glm::radians(spec.yawDegrees), glm::vec3(0, 1, 0)));
    building.AddComponent<vq::BoxCollider>(BuildingCollider(spec));
    Look(device, building, kBuildingNormalLook, ArenaPiece::Building, 0, spec.size, makeLook, true);
    // Index 1 tells the maker which of the two looks to make. Both exist from the start, so
    // changing between them takes no more than switching one off and the other on.
    Look(device, building, kBuildingSeeThroughLook, ArenaPiece::Building, 1, spec.size, makeLook, false);
    out.buildings.emplace_back(building);
  }

  // Stones: fixed (kinematic) until a vehicle comes near; the zone moves with the stone.
  for (std::size_t i = 0; i < kStonePositions.size(); ++i) {
    // Raised by its radius, the sphere rests on the floor instead of being sunk halfway into it.
    vq::GameObject& stone = Piece(device, root, "Stone" + std::to_string(i + 1), kLayerStone,
                                  kStonePositions[i] + glm::vec3(0.0f, kStoneRadius, 0.0f));
    stone.AddComponent<vq::SphereCollider>(kStoneCollider);
    auto& body = stone.AddComponent<vq::Rigidbody>(kStoneBody);
    stone.AddComponent<StonesRigidbody>().rb = body;
    // A layer belongs to a whole object, so the zone needs a child of its own to be on the trigger
    // layer while the stone stays on the stone layer.
    vq::GameObject& zone = device.CreateObject(kStoneZoneName, &stone);
    zone.SetLayer(kLayerTrigger);
    zone.AddComponent<vq::SphereCollider>(kStoneZone);
    Look(device, stone, "Look", ArenaPiece::Stone, 0, glm::vec3(kStoneRadius * 2.0f), makeLook, true);
    out.stones.emplace_back(stone);
  }

  for (std::size_t i = 0; i < kSpawnPoints.size(); ++i) {
    vq::GameObject& point = Piece(device, root, "SpawnPoint" + std::to_string(i + 1), kLayerDefault, kSpawnPoints[i]);
    out.spawnPoints.emplace_back(point);
  }

  // Has to follow the pieces above: the mesh is made from the colliders that exist at this moment.
  BuildArenaNavMesh(device);
  return out;
}

namespace {

// The arena's navigation polygons are kept in the user's cache folder
// ($XDG_CACHE_HOME/velquor, else ~/.cache/velquor); none without either.
std::filesystem::path ArenaNavCacheFile() {
  std::filesystem::path folder;
  // A variable that is set but empty counts as unset. With only HOME=/home/u the result is
  // /home/u/.cache/velquor/arena.navmesh.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    folder = std::filesystem::path(xdg) / "velquor";
  else if (const char* home = std::getenv("HOME"); home && *home)
    folder = std::filesystem::path(home) / ".cache" / "velquor";
  // An empty folder is returned as it is, because appending the file name would give a relative
  // path in the working directory.
  return folder.empty() ? folder : folder / "arena.navmesh";
}

}  // namespace

bool BuildArenaNavMesh(vq::Device& device) {
  vq::NavGeometry geometry;
  vq::PhysicsWorld::CollectStaticTriangles(device, geometry.vertices, geometry.indices, kNavMeshMask);
  // Only the floor that enemies can reach from their spawn points: no roofs or wall tops.
  geometry.seeds.assign(kSpawnPoints.begin(), kSpawnPoints.end());
  vq::NavWorld& nav = device.Get<vq::NavWorld>();
  // Named before Build, so that this very build knows its cache file.
  nav.SetCacheFile(ArenaNavCacheFile());
  return nav.Build(geometry, kNavBuild);
}

// A view of the layout's own array, not a copy; the navigation seeds come from the same points.
std::span<const glm::vec3> ArenaSpawnPoints() { return {kSpawnPoints.data(), kSpawnPoints.size()}; }

}  // namespace velquor
