#pragma once
// One device's navigation: a navigation mesh (Recast builds it, Detour queries it) and
// a crowd of agents (DetourCrowd) that moves NavMeshAgent objects over it. Get it with
// device.Get<NavWorld>(): it registers with the device and moves the agents once per
// frame after the behaviours' Update.
//
// The crowd's step runs on a worker thread of its own, beside the rest of the frame:
// Update hands the agents' requests to the crowd and starts a step, and the next
// Update puts that step's result on the objects before taking new requests. So an
// agent's object shows the step started one frame earlier: its requests (a
// destination, a speed) take effect one frame later, its moves follow one frame
// behind. Velocity, arrival and the mesh queries are read on the device's thread as
// always.
//
// The mesh is built explicitly, from triangles (usually the scene's static colliders,
// see PhysicsWorld::CollectStaticTriangles), once the scene is in place. Rebuilding
// keeps the agents and re-places them on the new mesh.
#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/nav/NavGeometry.hpp"
#include "platform/runtime/DeviceSystem.hpp"
#include "platform/runtime/SlotPool.hpp"

namespace vq {

class Device;
class NavMeshAgent;
struct NavWorldImpl;

class NavWorld : public DeviceSystem {
 public:
  explicit NavWorld(Device& device);
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Builds the mesh; false (with an error line) when the geometry gives no walkable
  // area. The previous mesh is kept on failure.
  bool Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
  bool built() const;
  void Clear();
  const NavBuildSettings& settings() const { return settings_; }
  // Where builds keep their polygons between runs (see NavMeshCache); empty, the
  // default, keeps none. A build whose triangles and settings match the kept file
  // reads it instead of voxelising again, and one that does not writes it anew.
  void SetCacheFile(std::filesystem::path file) { cacheFile_ = std::move(file); }
  // Whether the last successful build read its polygons from the cache file.
  bool builtFromCache() const { return builtFromCache_; }
  int polygonCount() const;

  // The nearest point on the mesh within the settings' search box (grown when
  // needed); false when there is none.
  bool NearestPoint(const glm::vec3& point, glm::vec3& onMesh) const;
  // The corners of the shortest path from `start` to `end` (both snapped to the mesh)
  // into `corners` (cleared first); false when there is no path.
  bool FindPath(const glm::vec3& start, const glm::vec3& end, std::vector<glm::vec3>& corners) const;

  // Puts the last step's result on the agents' objects, takes their requests and
  // starts a step of `deltaTime` (the device calls it each frame).
  void Update(float deltaTime) override;
  // How long the last crowd step took on its worker thread (not part of the frame).
  double crowdStepSeconds() const;
  FrameSection frameSection() const override { return FrameSection::Navigation; }

  int agentCount() const;
  // A copy of the built mesh in Detour's tile format (what dtNavMesh::init takes,
  // with the unreachable parts already switched off), for tools and for benchmarks
  // that drive a raw DetourCrowd on the same mesh; empty before a build.
  std::vector<unsigned char> DetourTileData() const;

 private:
  friend class NavMeshAgent;
  using Impl = NavWorldImpl;
  // NearestPoint with the polygon it lies on (an agent keeps it for its requests).
  bool NearestPolygon(const glm::vec3& point, glm::vec3& onMesh, std::uint64_t& polygon) const;
  // Waits for the step in flight and puts its result on the agents' objects.
  void Settle();

  // Used by NavMeshAgent.
  SlotId RegisterAgent(NavMeshAgent& agent);
  void UnregisterAgent(NavMeshAgent& agent);
  glm::vec3 AgentVelocity(SlotId slot) const;
  bool AgentOnMesh(SlotId slot) const;
  bool WarpAgent(SlotId slot, const glm::vec3& position);

  Device& device_;
  NavBuildSettings settings_;
  std::filesystem::path cacheFile_;
  bool builtFromCache_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vq
