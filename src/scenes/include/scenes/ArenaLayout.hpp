#pragma once
// Every tuning value of the game scene's arena in one place: sizes, positions,
// masses, physics layers and the masks built from them. World convention: +x right,
// +y up, +z forward; the ground's top is at y = 0 and the arena is centred on the
// origin. Pieces made of a body, a collider or a build take their whole setup from
// one def here (BodyDef, ColliderDef.hpp, NavBuildSettings): what is not named is the
// engine's default.
#include <glm/glm.hpp>

#include <array>
#include <utility>

#include "platform/math/Bounds.hpp"
#include "platform/nav/NavGeometry.hpp"
#include "platform/physics/BodyDef.hpp"
#include "platform/physics/ColliderDef.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "scenes/EnemyLayout.hpp"

namespace velquor::arena {

// ---------------------------------------------------------------- physics layers
// The game's layers (GameObject::layer). Objects made by other templates use the same
// numbers.
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerGround = 6;
inline constexpr int kLayerWall = 7;
inline constexpr int kLayerBuilding = 8;
inline constexpr int kLayerStone = 9;
inline constexpr int kLayerTrigger = 10;  // stone zones, pickup zones, revive zones
inline constexpr int kLayerPlayer = 11;
inline constexpr int kLayerEnemy = 12;
inline constexpr int kLayerBullet = 13;

// Layer pairs that never meet. Zones only look out for vehicles and enemies.
// Vehicles pass through one another: each device moves only its own vehicle, and a
// teammate's copy there follows its owner's pose with no mass, so a meeting would be
// a push without limit (one drove its teammate through the wall).
inline constexpr std::array<std::pair<int, int>, 8> kLayersApart{{
    {kLayerPlayer, kLayerPlayer},
    {kLayerBullet, kLayerBullet},   // volleys do not knock each other out
    {kLayerBullet, kLayerTrigger},  // bullets fly through zones
    {kLayerTrigger, kLayerTrigger},
    {kLayerTrigger, kLayerGround},
    {kLayerTrigger, kLayerWall},
    {kLayerTrigger, kLayerBuilding},
    {kLayerTrigger, kLayerStone},
}};

// What keeps a spawn point from being used: anything solid standing within the
// spawn check radius (the ground does not count).
inline constexpr vq::LayerMask kSpawnBlockMask = vq::LayerBit(kLayerWall) | vq::LayerBit(kLayerBuilding) |
                                                 vq::LayerBit(kLayerStone) | vq::LayerBit(kLayerPlayer) |
                                                 vq::LayerBit(kLayerEnemy);
// What the navigation mesh is built from.
inline constexpr vq::LayerMask kNavMeshMask =
    vq::LayerBit(kLayerGround) | vq::LayerBit(kLayerWall) | vq::LayerBit(kLayerBuilding);
// What hides a vehicle from the camera (the camera's line of sight).
inline constexpr vq::LayerMask kOcclusionMask = vq::LayerBit(kLayerBuilding) | vq::LayerBit(kLayerPlayer);

// ---------------------------------------------------------------- tags
inline constexpr const char* kBuildingTag = "Building";

// ---------------------------------------------------------------- ground and wall
inline constexpr float kHalfSize = 30.0f;  // the playable floor is 60 x 60
inline constexpr float kGroundThickness = 1.0f;
inline constexpr float kWallHeight = 3.0f;
inline constexpr float kWallThickness = 1.0f;
// The fields beyond the wall, a look only (no collider, no shadow): what the game
// camera sees past the wall where the arena ends, instead of an empty sky.
inline constexpr glm::vec3 kOuterFieldSize{260.0f, 0.2f, 260.0f};
inline constexpr float kOuterFieldTop = -0.05f;
// The solid pieces reach well past their looks: the wall this far outwards from its
// inner face, and the ground, the wall and the buildings this far below the floor.
// What is pressed into a piece comes out by the shortest way, and out of a thin piece
// that is its far side once it is half in: a vehicle crushed against the wall by
// enemies came out beyond it, one against a building out of its bottom and through
// the ground. Nothing in the arena presses anything half this deep.
inline constexpr float kSolidDepth = 4.0f;
// The ground's look: a slab whose top is at y = 0, as wide as the walls' outer edge.
inline constexpr glm::vec3 kGroundLookSize{(kHalfSize + kWallThickness) * 2.0f, kGroundThickness,
                                           (kHalfSize + kWallThickness) * 2.0f};
// The ground's collider, on the look's object: the same top, kSolidDepth deep, and
// as wide as the walls' colliders.
inline constexpr vq::BoxColliderDef kGroundCollider = [] {
  vq::BoxColliderDef def;
  const float outer = kHalfSize + kSolidDepth;
  def.size = {outer * 2.0f, kSolidDepth, outer * 2.0f};
  def.center = {0.0f, (kGroundThickness - kSolidDepth) * 0.5f, 0.0f};
  def.friction = 0.6f;
  return def;
}();
// One slab of the outer wall: its look stands on the floor just outside the floor's
// edge, `outward` (a unit axis) pointing away from the arena.
struct WallSpec {
  const char* name;
  glm::vec3 outward;
};
inline constexpr std::array<WallSpec, 4> kWalls{{
    {"WallNorth", {0.0f, 0.0f, 1.0f}},
    {"WallSouth", {0.0f, 0.0f, -1.0f}},
    {"WallEast", {1.0f, 0.0f, 0.0f}},
    {"WallWest", {-1.0f, 0.0f, 0.0f}},
}};
// The slabs overlap at the corners, so the arena is closed.
inline constexpr glm::vec3 WallLookPosition(const WallSpec& wall) {
  const float offset = kHalfSize + kWallThickness * 0.5f;
  return {wall.outward.x * offset, kWallHeight * 0.5f, wall.outward.z * offset};
}
inline constexpr glm::vec3 WallLookSize(const WallSpec& wall) {
  const float length = (kHalfSize + kWallThickness) * 2.0f;
  return {wall.outward.x != 0.0f ? kWallThickness : length, kWallHeight,
          wall.outward.z != 0.0f ? kWallThickness : length};
}
// The slab's collider, on the look's object: the same inner face and top, kSolidDepth
// thick outwards and below the floor.
inline constexpr vq::BoxColliderDef WallCollider(const WallSpec& wall) {
  vq::BoxColliderDef def;
  const float length = (kHalfSize + kSolidDepth) * 2.0f;
  const float out = (kSolidDepth - kWallThickness) * 0.5f;
  def.size = {wall.outward.x != 0.0f ? kSolidDepth : length, kWallHeight + kSolidDepth,
              wall.outward.z != 0.0f ? kSolidDepth : length};
  def.center = {wall.outward.x * out, -kSolidDepth * 0.5f, wall.outward.z * out};
  return def;
}

// The arena's box: everything that flies or drives in the arena stays inside it (the
// floor out to the walls' outer edge, from the ground's look up to well above the
// roofs). A bullet outside it is gone.
inline constexpr vq::Bounds kArenaBox{{-(kHalfSize + kWallThickness), -kGroundThickness, -(kHalfSize + kWallThickness)},
                                      {kHalfSize + kWallThickness, 20.0f, kHalfSize + kWallThickness}};
// Where a vehicle's position belongs: over the floor, inside the wall's inner faces,
// and no deeper than 1 below the ground's top (a vehicle rests a little below its
// position's height of 0; a crowd of enemies can press it half a unit in, and the
// deep ground pushes it back up). A vehicle found elsewhere is put back on the floor.
inline constexpr vq::Bounds kVehicleFloor{{-kHalfSize, -1.0f, -kHalfSize}, {kHalfSize, kWallHeight, kHalfSize}};
// The pieces that stand on the floor: a vehicle whose middle is inside one is put
// back too (the ground's inside lies below kVehicleFloor).
inline constexpr vq::LayerMask kSolidMask = vq::LayerBit(kLayerWall) | vq::LayerBit(kLayerBuilding);

// ---------------------------------------------------------------- buildings
struct BuildingSpec {
  glm::vec3 center;  // of the footprint, on the ground
  glm::vec3 size;    // width (x), height (y), depth (z)
  float yawDegrees;
};
// A building's collider, on its look's object (centred on the look): the same walls
// and roof, kSolidDepth below the floor.
inline constexpr vq::BoxColliderDef BuildingCollider(const BuildingSpec& building) {
  vq::BoxColliderDef def;
  def.size = {building.size.x, building.size.y + kSolidDepth, building.size.z};
  def.center = {0.0f, -kSolidDepth * 0.5f, 0.0f};
  return def;
}
inline constexpr std::array<BuildingSpec, 4> kBuildings{{
    {{-12.0f, 0.0f, -12.0f}, {8.0f, 6.0f, 6.0f}, 0.0f},
    {{12.0f, 0.0f, -10.0f}, {6.0f, 8.0f, 8.0f}, 0.0f},
    {{-10.0f, 0.0f, 12.0f}, {6.0f, 7.0f, 10.0f}, 0.0f},
    {{13.0f, 0.0f, 13.0f}, {8.0f, 5.0f, 6.0f}, 0.0f},
}};
// Names of each building's two looks (children, in hierarchy order): the normal one
// and the one shown while the building stands between the camera and a vehicle.
inline constexpr const char* kBuildingNormalLook = "Look";
inline constexpr const char* kBuildingSeeThroughLook = "SeeThroughLook";

// ---------------------------------------------------------------- stones
inline constexpr std::array<glm::vec3, 6> kStonePositions{{
    {6.0f, 0.0f, -4.0f},
    {-6.0f, 0.0f, 5.0f},
    {18.0f, 0.0f, -20.0f},
    {-20.0f, 0.0f, 18.0f},
    {4.0f, 0.0f, 20.0f},
    {-18.0f, 0.0f, -4.0f},
}};
inline constexpr float kStoneRadius = 0.7f;
// Fixed (kinematic) until a vehicle comes near; then heavy and quick to settle.
inline constexpr vq::BodyDef kStoneBody{.mass = 20.0f, .drag = 1.5f, .angularDrag = 2.0f, .isKinematic = true};
inline constexpr vq::SphereColliderDef kStoneCollider = [] {
  vq::SphereColliderDef def;
  def.radius = kStoneRadius;
  return def;
}();
// How near a vehicle must come to free a stone: the stone's trigger zone.
inline constexpr vq::SphereColliderDef kStoneZone = [] {
  vq::SphereColliderDef def;
  def.isTrigger = true;
  def.radius = 3.0f;
  return def;
}();
inline constexpr const char* kStoneZoneName = "StoneZone";

// ---------------------------------------------------------------- spawn points
// Where enemies may rise: spread round the edge and between the buildings, each well
// clear (more than the spawn check radius) of walls, buildings and stones.
inline constexpr float kSpawnCheckRadius = 2.0f;
// clang-format off
inline constexpr std::array<glm::vec3, 16> kSpawnPoints{{
    {-24.0f, 0.0f, -24.0f}, {24.0f, 0.0f, -24.0f}, {-24.0f, 0.0f, 24.0f}, {24.0f, 0.0f, 24.0f},
    {-25.0f, 0.0f, 0.0f},   {25.0f, 0.0f, 0.0f},   {0.0f, 0.0f, -25.0f},  {0.0f, 0.0f, 25.0f},
    {-24.0f, 0.0f, -12.0f}, {24.0f, 0.0f, -12.0f}, {-24.0f, 0.0f, 12.0f}, {24.0f, 0.0f, 12.0f},
    {-14.0f, 0.0f, 0.0f},   {14.0f, 0.0f, 0.0f},   {0.0f, 0.0f, -14.0f},  {0.0f, 0.0f, 14.0f},
}};
// clang-format on

// ---------------------------------------------------------------- navigation mesh
inline constexpr int kNavMaxAgents = 256;  // the spawner keeps 100 alive, and the dying keep theirs while they sink
inline constexpr vq::NavBuildSettings kNavBuild{
    .cellSize = 0.25f,
    .cellHeight = 0.1f,
    .agentRadius = enemy::kLargestRadius,
    .agentHeight = 2.0f,
    .agentMaxClimb = 0.4f,
    .maxAgents = kNavMaxAgents,
};

}  // namespace velquor::arena
