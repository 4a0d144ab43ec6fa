/*
 * Builds a navigation mesh with Recast and Detour, answers nearest-point and path questions on it,
 * and moves registered agents over it as a Detour crowd. Build reads or makes the polygons, then
 * swaps in mesh, query and crowd together. Update first calls Settle, which waits for the crowd
 * step in flight and applies its result to the objects; it then hands changed settings and targets
 * to the crowd and starts the next step on a worker thread. Objects thus trail the crowd by one
 * Update, and while a step runs the calling thread must leave the crowd alone.
 */
#include "platform/nav/NavWorld.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <glm/gtc/quaternion.hpp>

#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavMeshCache.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/WorkerThread.hpp"

namespace vq {

namespace {

// The one bit the query filter asks for. MakePolygons sets it on every polygon, and KeepReachable
// clears it to close one.
constexpr unsigned short kWalkableFlag = 1;
// Sizes both path buffers. A path through more polygons is cut off here and treated as a partial
// one.
constexpr int kMaxPathPolys = 256;
// An outside move of an agent's object farther than this re-places the agent
// (a teleport); shorter ones slide it along the mesh (a push).
constexpr float kWarpDistance = 1.0f;

// Detour's objects come from its own allocator, so they have to go back through its free functions
// and not through delete.
struct NavMeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Height is left out, so a difference between the mesh surface and the requested point does not
// keep an agent from arriving.
float Distance2D(const float* a, const glm::vec3& b) {
  const float dx = a[0] - b.x, dz = a[2] - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The larger of the two distances counts, so an agent with stopping distance 0 still arrives once
// it is within the tolerance.
bool Arrived(const NavMeshAgent& agent, const float* position) {
  return agent.hasDestination() && Distance2D(position, agent.destination()) <=
                                       std::max(agent.stoppingDistance(), NavMeshAgent::kArrivalTolerance);
}

// Switches off the polygons not connected to any seed (flag 0 fails the query filter).
void KeepReachable(dtNavMesh& mesh, const dtNavMeshQuery& query, const dtQueryFilter& filter,
                   const std::vector<glm::vec3>& seeds, const glm::vec3& extents) {
  // A flood fill over the polygon links. A polygon enters `reached` when it is pushed, not when it
  // is popped, so none is pushed twice and the loop ends even where links form rings.
  std::unordered_set<dtPolyRef> reached;
  std::vector<dtPolyRef> open;
  for (const glm::vec3& seed : seeds) {
    const float c[3] = {seed.x, seed.y, seed.z}, e[3] = {extents.x, extents.y, extents.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // A seed with no polygon within the extents adds nothing. If that is true of every seed, all
    // polygons are switched off.
    if (dtStatusSucceed(query.findNearestPoly(c, e, &filter, &ref, nearest)) && ref && reached.insert(ref).second)
      open.push_back(ref);
  }
  while (!open.empty()) {
    const dtPolyRef ref = open.back();
    open.pop_back();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup is enough, as these references come straight from the query or from the
    // mesh's own links.
    mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
      const dtPolyRef next = tile->links[i].ref;
      if (next && reached.insert(next).second) open.push_back(next);
    }
  }
  // Through a const reference the call picks Detour's public getTile; the non-const overload is
  // private.
  const dtNavMesh& constMesh = mesh;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = constMesh.getTile(t);
    if (!tile || !tile->header) continue;
    // A polygon's reference is its tile's base with the polygon's index in the low bits, so the
    // two can be joined with |.
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    for (int p = 0; p < tile->header->polyCount; ++p)
      if (!reached.count(base | static_cast<dtPolyRef>(p))) mesh.setPolyFlags(base | static_cast<dtPolyRef>(p), 0);
  }
}

// The crowd's avoidance settings 0 to 3 are the qualities Low to High.
void SetAvoidanceQualities(dtCrowd& crowd) {
  for (int i = 0; i < 4; ++i) {
    // Starts from setting 0 to keep Detour's values for the fields not named here. The first round
    // changes setting 0 itself, which does not matter, as the same four fields are written again
    // in each round.
    dtObstacleAvoidanceParams avoid = *crowd.getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = kAvoidanceSampling[i].divisions;
    avoid.adaptiveRings = kAvoidanceSampling[i].rings;
    avoid.adaptiveDepth = kAvoidanceSampling[i].depth;
    crowd.setObstacleAvoidanceParams(i, &avoid);
  }
}

// Recast's voxel work: the walkable polygons of the triangles, with their flags.
std::optional<NavPolygons> MakePolygons(Log& log, const NavGeometry& geometry, const NavBuildSettings& s) {
  const int nverts = static_cast<int>(geometry.vertices.size());
  const int ntris = static_cast<int>(geometry.indices.size() / 3);
  // Recast reads vertices as a flat run of floats, three to a vertex.
  std::vector<float> verts(static_cast<std::size_t>(nverts) * 3);
  for (int i = 0; i < nverts; ++i) {
    verts[static_cast<std::size_t>(i) * 3 + 0] = geometry.vertices[static_cast<std::size_t>(i)].x;
    verts[static_cast<std::size_t>(i) * 3 + 1] = geometry.vertices[static_cast<std::size_t>(i)].y;
    verts[static_cast<std::size_t>(i) * 3 + 2] = geometry.vertices[static_cast<std::size_t>(i)].z;
  }
  const int* tris = geometry.indices.data();

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlopeDegrees;
  // Height and radius round up and climb rounds down, so the voxel agent is never smaller or more
  // able than the real one. With 0.2 high cells, a height of 1.9 becomes 10 cells and a climb of
  // 0.5 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square in cells, and Recast wants the area: 8 gives 64 cells.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = 6;
  // Zero turns off the extra height samples inside polygons; from 0.9 up the setting counts in
  // cells.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Multiplied as 64-bit because two large ints could overflow. A grid of 4000 x 4000 is just
  // allowed.
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > 16'000'000) {
    log.Error("Navigation mesh not built: {} x {} cells is out of range", cfg.width, cfg.height);
    return std::nullopt;
  }

  // Recast's own log and timers are off, so `fail` below is what names the stage that broke.
  rcContext ctx(false);
  // Frees the intermediate results on every way out, the early returns included.
  struct Owned {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Owned() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } o;
  auto fail = [&](const char* stage) -> std::optional<NavPolygons> {
    log.Error("Navigation mesh not built: {} failed", stage);
    return std::nullopt;
  };
  if (!rcCreateHeightfield(&ctx, *o.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  // Starts as 0, not walkable. The marking call raises the triangles that are flat enough; steeper
  // ones keep 0 but are still rasterized, so they stand in the way as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris, areas.data(), ntris, *o.hf, cfg.walkableClimb))
    return fail("rasterizing");
  // The order matters. This filter can make low steps walkable again, so it has to run before the
  // ledge filter or it would undo that one's work. All three need the complete heightfield and
  // must come before the compacting.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.hf);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf, *o.chf)) return fail("compacting");
  // Pulls the walkable area back from walls and edges by the agent's radius, so a path for its
  // centre leaves room for its body. It must come before the regions are made from that area.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf)) return fail("eroding");
  // rcBuildRegions grows its regions from these distances.
  if (!rcBuildDistanceField(&ctx, *o.chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *o.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *o.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *o.cset)) return fail("contours");
  if (!rcBuildPolyMesh(&ctx, *o.cset, cfg.maxVertsPerPoly, *o.pmesh)) return fail("polygons");
  if (!rcBuildPolyMeshDetail(&ctx, *o.pmesh, *o.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *o.dmesh))
    return fail("detail mesh");
  if (o.pmesh->npolys == 0) {
    log.Error("Navigation mesh not built: no walkable area");
    return std::nullopt;
  }
  // The arrays below and the cache file rely on this fixed row width.
  if (o.pmesh->nvp != NavPolygons::kVertsPerPolygon) return fail("polygon corners");
  for (int i = 0; i < o.pmesh->npolys; ++i) {
    // Recast's mark for walkable becomes Detour's area 0. The filter goes by the flag, not by the
    // area.
    if (o.pmesh->areas[i] == RC_WALKABLE_AREA) o.pmesh->areas[i] = 0;
    o.pmesh->flags[i] = kWalkableFlag;
  }
  NavPolygons out;
  rcVcopy(out.boundsMin, o.pmesh->bmin);
  rcVcopy(out.boundsMax, o.pmesh->bmax);
  const auto np = static_cast<std::size_t>(o.pmesh->npolys);
  // Copied out because `o` frees Recast's arrays on return. A vertex is three cell coordinates,
  // which become world positions through the bounds and cell sizes given to Detour in Build.
  out.vertices.assign(o.pmesh->verts, o.pmesh->verts + static_cast<std::size_t>(o.pmesh->nverts) * 3);
  out.polygons.assign(o.pmesh->polys, o.pmesh->polys + np * 2 * NavPolygons::kVertsPerPolygon);
  out.areas.assign(o.pmesh->areas, o.pmesh->areas + np);
  out.flags.assign(o.pmesh->flags, o.pmesh->flags + np);
  out.details.assign(o.dmesh->meshes, o.dmesh->meshes + static_cast<std::size_t>(o.dmesh->nmeshes) * 4);
  out.detailVertices.assign(o.dmesh->verts, o.dmesh->verts + static_cast<std::size_t>(o.dmesh->nverts) * 3);
  out.detailTriangles.assign(o.dmesh->tris, o.dmesh->tris + static_cast<std::size_t>(o.dmesh->ntris) * 4);
  return out;
}

}  // namespace

// Everything that depends on Detour, with the agents' table and the worker.
struct NavWorldImpl {
  struct AgentSlot {
    NavMeshAgent* agent = nullptr;
    int crowdIndex = -1;  // -1 while not placed in the crowd
    // True once the crowd has accepted a move request, so Update does not repeat the request every
    // frame.
    bool targetActive = false;
    // An agent that cannot be placed is tried again at each Update; this keeps the log to one
    // warning.
    bool warnedUnplaced = false;
    glm::vec3 lastPosition{0.0f};  // where the agent last put its object
    glm::vec3 velocity{0.0f};      // the crowd's, as of the last settled step
    glm::vec3 stepFrom{0.0f};      // where the crowd had it when the step in flight began
  };

  // Declared ahead of the query and the crowd, which point into it: members are destroyed in
  // reverse, so the mesh goes after them.
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  // For the calling thread's searches. The crowd makes a query of its own, which is what its step
  // uses.
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  SlotPool<AgentSlot> agents;
  // Scratch space shared by all FindPath calls, so only one may run at a time although the method
  // is const.
  std::vector<dtPolyRef> pathPolys = std::vector<dtPolyRef>(kMaxPathPolys);
  std::vector<float> pathPoints = std::vector<float>(kMaxPathPolys * 3);

  // The crowd steps on the worker from the end of one Update to the start of the
  // next (Settle); meanwhile only the worker touches the crowd, and agents leaving it
  // wait in `leaving` for their crowd places to be freed.
  bool stepping = false;
  // Kept for Settle, which must limit turns by the time the step covered, not by that of the
  // Update now beginning.
  float steppedDelta = 0.0f;
  double stepSeconds = 0.0;
  std::vector<int> leaving;
  WorkerThread worker{"vq-crowd"};  // last: it stops before what its job touches goes

  // Searches a box around the point and widens it until a polygon is found. With a searchGrowth of
  // 10 the factors are 1, 4 and 10; with 1 or less there is a single try. On failure `out` is left
  // as it was.
  bool Nearest(const NavBuildSettings& s, const glm::vec3& p, dtPolyRef& ref, glm::vec3& out) const {
    if (!query) return false;
    const float center[3] = {p.x, p.y, p.z};
    float grow = 1.0f;
    for (;;) {
      const float ext[3] = {s.searchExtents.x * grow, s.searchExtents.y * grow, s.searchExtents.z * grow};
      float nearest[3];
      ref = 0;
      // A search that finds nothing still reports success, so the reference has to be tested too.
      if (dtStatusSucceed(query->findNearestPoly(center, ext, &filter, &ref, nearest)) && ref) {
        out = glm::vec3(nearest[0], nearest[1], nearest[2]);
        return true;
      }
      if (grow >= s.searchGrowth) return false;
      grow = std::min(grow * 4.0f, s.searchGrowth);
    }
  }

  // Frees an agent's place in the crowd, after the step in flight when there is one.
  void Leave(int crowdIndex) {
    // Removal waits because the worker may be using that entry. Settle frees the queued places
    // once the step is done.
    if (stepping)
      leaving.push_back(crowdIndex);
    else
      crowd->removeAgent(crowdIndex);
  }

  dtCrowdAgentParams Params(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = a.radius();
    p.height = a.height();
    p.maxAcceleration = a.acceleration();
    p.maxSpeed = a.speed();
    // Both ranges scale with the radius: at 0.5 the agent looks for neighbours within 6 units and
    // shortens its path over 15.
    p.collisionQueryRange = a.radius() * 12.0f;
    p.pathOptimizationRange = a.radius() * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (a.avoidanceQuality() != AvoidanceQuality::None) {
      p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      // None has no setting and leaves avoidance off, so the others move down by one to fit
      // settings 0 to 3.
      p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.avoidanceQuality()) - 1);
    }
    p.separationWeight = 2.0f;
    // Filter 0 is the one Build fills with this world's own filter.
    p.queryFilterType = 0;
    return p;
  }
};

NavWorld::NavWorld(Device& device) : device_(device), impl_(std::make_unique<Impl>()) {
  // A polygon passes when it shares a bit with the include flags, so one whose flags are 0 is
  // closed to searches and to the crowd.
  impl_->filter.setIncludeFlags(kWalkableFlag);
  impl_->filter.setExcludeFlags(0);
  device_.AddSystem(*this);
}

// Waits for the worker before anything goes. The agents may outlive the world, so their slots and
// pointers back are cleared; a later UnregisterAgent or velocity call then finds nothing to do.
NavWorld::~NavWorld() {
  impl_->worker.Wait();
  device_.RemoveSystem(*this);
  impl_->agents.ForEach([](int, Impl::AgentSlot& a) {
    a.agent->slot_ = SlotId{};
    a.agent->world_ = nullptr;
  });
}

bool NavWorld::built() const { return impl_->mesh != nullptr; }

std::vector<unsigned char> NavWorld::DetourTileData() const {
  if (!impl_->mesh) return {};
  // One tile (see Build); its data block holds the polygons with their flags.
  const dtNavMesh& mesh = *impl_->mesh;
  // The const reference is needed to reach Detour's public getTile.
  const dtMeshTile* tile = mesh.getTile(0);
  if (!tile || !tile->header || !tile->data) return {};
  return std::vector<unsigned char>(tile->data, tile->data + tile->dataSize);
}

// Drops the mesh and any unsettled step without moving objects. Agents stay registered, and Update
// places them again once a new mesh is built.
void NavWorld::Clear() {
  impl_->worker.Wait();
  impl_->stepping = false;
  // These places vanish with the crowd, so they need no removal.
  impl_->leaving.clear();
  impl_->agents.ForEach([](int, Impl::AgentSlot& a) {
    a.crowdIndex = -1;
    a.targetActive = false;
    // A polygon reference means something only in the mesh it came from.
    a.agent->destinationPolygon_ = 0;
  });
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
}

// Counts polygons switched off by KeepReachable as well.
int NavWorld::polygonCount() const {
  if (!impl_->mesh) return 0;
  const dtNavMesh& m = *impl_->mesh;
  int n = 0;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (tile && tile->header) n += tile->header->polyCount;
  }
  return n;
}

// Makes the new mesh, query and crowd in local owners and replaces the current ones only when all
// have succeeded, so a failed build leaves the old mesh in use.
bool NavWorld::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
  const int nverts = static_cast<int>(geometry.vertices.size());
  const int ntris = static_cast<int>(geometry.indices.size() / 3);
  if (nverts == 0 || ntris == 0) {
    device_.log().Error("Navigation mesh not built: no geometry");
    return false;
  }
  // Recast follows these indices into the vertex array without checking them.
  for (int index : geometry.indices)
    if (index < 0 || index >= nverts) {
      device_.log().Error("Navigation mesh not built: triangle index {} outside 0..{}", index, nverts - 1);
      return false;
    }
  // A kept build of the same triangles and settings skips Recast's work.
  std::optional<NavPolygons> polygons;
  std::uint64_t key = 0;
  if (!cacheFile_.empty()) {
    key = NavMeshCache::Key(geometry, s);
    std::string why;
    polygons = NavMeshCache::Read(cacheFile_, key, why);
    if (!polygons) device_.log().Info("Navigation mesh built anew, not read from {}: {}", cacheFile_.string(), why);
  }
  // Clear below would throw away a step in flight, so its motion is applied to the objects first.
  Settle();
  const bool fromCache = polygons.has_value();
  if (!polygons) polygons = MakePolygons(device_.log(), geometry, s);
  if (!polygons) return false;
  // Stored before the seeds are applied, so the file holds every polygon as walkable, and other
  // seeds can use the same file. A failed write costs only the next start's time.
  if (!cacheFile_.empty() && !fromCache) {
    if (std::string why; !NavMeshCache::Write(cacheFile_, key, *polygons, why))
      device_.log().Warning("Navigation mesh not kept in {}: {}", cacheFile_.string(), why);
  }

  auto fail = [&](const char* stage) {
    device_.log().Error("Navigation mesh not built: {} failed", stage);
    return false;
  };
  NavPolygons& p = *polygons;
  dtNavMeshCreateParams params{};
  params.verts = p.vertices.data();
  params.vertCount = p.vertexCount();
  params.polys = p.polygons.data();
  params.polyAreas = p.areas.data();
  params.polyFlags = p.flags.data();
  params.polyCount = p.polygonCount();
  params.nvp = NavPolygons::kVertsPerPolygon;
  params.detailMeshes = p.details.data();
  params.detailVerts = p.detailVertices.data();
  params.detailVertsCount = static_cast<int>(p.detailVertices.size() / 3);
  params.detailTris = p.detailTriangles.data();
  params.detailTriCount = static_cast<int>(p.detailTriangles.size() / 4);
  // World units here, unlike the cell counts Recast was given.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, p.boundsMin);
  rcVcopy(params.bmax, p.boundsMax);
  params.cs = s.cellSize;
  params.ch = s.cellHeight;
  // A tree of boxes over the polygons, which lets nearest-polygon searches skip most of the tile.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("Detour data");

  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
  // With this flag a successful init hands the data block to the mesh, which frees it later. After
  // a failure it is still ours, hence the dtFree.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("Detour mesh");
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  // The number is the most nodes a search may hold; one that runs out gives a partial path.
  if (!query || dtStatusFailed(query->init(mesh.get(), 2048))) return fail("Detour query");
  if (!geometry.seeds.empty()) KeepReachable(*mesh, *query, impl_->filter, geometry.seeds, s.searchExtents);
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(std::max(1, s.maxAgents), s.maxAgentRadius, mesh.get())) return fail("crowd");
  SetAvoidanceQualities(*crowd);
  *crowd->getEditableFilter(0) = impl_->filter;

  // Nothing after this can fail, so the old mesh may go now.
  Clear();
  settings_ = s;
  builtFromCache_ = fromCache;
  impl_->mesh = std::move(mesh);
  impl_->query = std::move(query);
  impl_->crowd = std::move(crowd);
  // Agents registered earlier carry over: their settings and destinations are marked so that the
  // next Update gives them to the new crowd.
  impl_->agents.ForEach([](int, Impl::AgentSlot& a) {
    a.agent->destinationDirty_ = a.agent->hasDestination_;
    a.agent->destinationPolygon_ = 0;  // found again on the new mesh
    a.agent->paramsDirty_ = true;
  });
  return true;
}

bool NavWorld::NearestPoint(const glm::vec3& point, glm::vec3& onMesh) const {
  dtPolyRef ref = 0;
  return impl_->Nearest(settings_, point, ref, onMesh);
}

// Polygon 0 means none found. Agents keep the reference with their destination, so Update need not
// search for it again.
bool NavWorld::NearestPolygon(const glm::vec3& point, glm::vec3& onMesh, std::uint64_t& polygon) const {
  dtPolyRef ref = 0;
  const bool found = impl_->Nearest(settings_, point, ref, onMesh);
  polygon = found ? ref : 0;
  return found;
}

// Works in two stages: findPath gives the polygons to cross, and findStraightPath pulls a line
// tight through them and gives its corners. An end that cannot be reached still returns true, with
// a path to the nearest polygon found. False leaves `corners` empty.
bool NavWorld::FindPath(const glm::vec3& start, const glm::vec3& end, std::vector<glm::vec3>& corners) const {
  corners.clear();
  Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  glm::vec3 s, e;
  if (!m.Nearest(settings_, start, startRef, s) || !m.Nearest(settings_, end, endRef, e)) return false;
  int npolys = 0;
  const float sp[3] = {s.x, s.y, s.z}, ep[3] = {e.x, e.y, e.z};
  if (dtStatusFailed(
          m.query->findPath(startRef, endRef, sp, ep, &m.filter, m.pathPolys.data(), &npolys, kMaxPathPolys)) ||
      npolys == 0)
    return false;
  float endPoint[3] = {ep[0], ep[1], ep[2]};
  if (m.pathPolys[static_cast<std::size_t>(npolys - 1)] != endRef)  // partial path: end at its last polygon
    m.query->closestPointOnPoly(m.pathPolys[static_cast<std::size_t>(npolys - 1)], ep, endPoint, nullptr);
  int ncorners = 0;
  m.query->findStraightPath(sp, endPoint, m.pathPolys.data(), npolys, m.pathPoints.data(), nullptr, nullptr, &ncorners,
                            kMaxPathPolys);
  // Points lie in threes, so corner 2 is at 6, 7 and 8. The first corner is the start as placed on
  // the mesh.
  for (int i = 0; i < ncorners; ++i)
    corners.emplace_back(m.pathPoints[static_cast<std::size_t>(i) * 3],
                         m.pathPoints[static_cast<std::size_t>(i) * 3 + 1],
                         m.pathPoints[static_cast<std::size_t>(i) * 3 + 2]);
  return ncorners > 0;
}

int NavWorld::agentCount() const { return impl_->agents.liveCount(); }

// Only enters the agent in the table, and registering twice returns the same slot. Its place in
// the crowd comes with the next Update.
SlotId NavWorld::RegisterAgent(NavMeshAgent& agent) {
  if (agent.slot_.valid()) return agent.slot_;
  Impl& m = *impl_;
  const SlotId id = m.agents.Allocate();
  m.agents[id.index].agent = &agent;
  agent.slot_ = id;
  agent.world_ = this;
  agent.paramsDirty_ = true;
  agent.destinationDirty_ = agent.hasDestination_;
  return id;
}

void NavWorld::UnregisterAgent(NavMeshAgent& agent) {
  if (!agent.slot_.valid()) return;
  Impl& m = *impl_;
  const Impl::AgentSlot& a = m.agents[agent.slot_.index];
  // Done before the slot is freed, since the crowd index is stored in it.
  if (a.crowdIndex >= 0 && m.crowd) m.Leave(a.crowdIndex);
  m.agents.Free(agent.slot_);
  agent.slot_ = SlotId{};
  agent.world_ = nullptr;
}

glm::vec3 NavWorld::AgentVelocity(SlotId slot) const {
  const Impl& m = *impl_;
  const Impl::AgentSlot* a = m.agents.Find(slot);
  if (!a || !m.crowd || a->crowdIndex < 0) return glm::vec3(0.0f);
  // The copy taken by Settle; the crowd's own value may be changing on the worker right now.
  return a->velocity;
}

bool NavWorld::AgentOnMesh(SlotId slot) const {
  const Impl::AgentSlot* a = impl_->agents.Find(slot);
  return a && impl_->crowd && a->crowdIndex >= 0;
}

// Takes the agent out of the crowd and moves its object; the next Update adds it again where the
// object stands. A point too far from the mesh changes nothing and returns false, while with no
// mesh the point is used as given.
bool NavWorld::WarpAgent(SlotId slot, const glm::vec3& position) {
  Impl& m = *impl_;
  Impl::AgentSlot* found = m.agents.Find(slot);
  if (!found) return false;
  Impl::AgentSlot& a = *found;
  NavMeshAgent& agent = *a.agent;
  glm::vec3 placed = position;
  dtPolyRef ref = 0;
  if (m.crowd && !m.Nearest(settings_, position, ref, placed)) return false;
  if (a.crowdIndex >= 0) m.Leave(a.crowdIndex);
  a.crowdIndex = -1;
  a.targetActive = false;
  a.velocity = glm::vec3(0.0f);
  agent.destinationDirty_ = agent.hasDestination_;
  if (agent.updatePosition) agent.transform().SetPosition(placed);
  // Read back after the move, so that Update and Settle do not take the warp for an outside move.
  a.lastPosition = agent.transform().position();
  return true;
}

void NavWorld::Update(float deltaTime) {
  // Must come first: everything below touches the crowd, which is free to use only when no step is
  // running.
  Settle();
  Impl& m = *impl_;
  if (!m.crowd) return;
  dtCrowd& crowd = *m.crowd;
  for (int i = 0; i < m.agents.size(); ++i) {
    if (!m.agents.IsLive(i)) continue;
    Impl::AgentSlot& a = m.agents[i];
    NavMeshAgent& agent = *a.agent;
    const glm::vec3 here = agent.transform().position();
    // Place it in the crowd on first sight, or again after a long outside move (Settle
    // took in the short ones, the pushes).
    if (a.crowdIndex >= 0 && glm::distance(here, a.lastPosition) > kWarpDistance) {
      // Removed directly rather than through Leave, as no step is in flight here.
      crowd.removeAgent(a.crowdIndex);
      a.crowdIndex = -1;
      a.targetActive = false;
    }
    if (a.crowdIndex < 0) {
      dtPolyRef ref = 0;
      glm::vec3 placed;
      if (!m.Nearest(settings_, here, ref, placed)) {
        if (!a.warnedUnplaced)
          device_.log().Warning("Agent \"{}\" is too far from the navigation mesh to move", agent.gameObject().name());
        a.warnedUnplaced = true;
        continue;
      }
      const dtCrowdAgentParams params = m.Params(agent);
      const float p[3] = {placed.x, placed.y, placed.z};
      // Gives -1 when the crowd has no room. The agent then stays where it is and is tried again
      // at the next Update.
      a.crowdIndex = crowd.addAgent(p, &params);
      if (a.crowdIndex < 0) {
        if (!a.warnedUnplaced)
          device_.log().Warning("Agent \"{}\" not moved: the crowd is full ({} agents)", agent.gameObject().name(),
                                settings_.maxAgents);
        a.warnedUnplaced = true;
        continue;
      }
      // The object's position, not the placed one: the gap between them would otherwise look like
      // a push to Settle.
      a.lastPosition = here;
      agent.paramsDirty_ = false;
      // A new crowd entry has no target, so a known destination has to be requested again.
      agent.destinationDirty_ = agent.hasDestination_;
    }
    if (agent.paramsDirty_) {
      const dtCrowdAgentParams params = m.Params(agent);
      crowd.updateAgentParameters(a.crowdIndex, &params);
      agent.paramsDirty_ = false;
    }
    if (agent.destinationDirty_) {
      // Placed on the mesh once (by SetDestination, or here when it was set before the
      // mesh existed); its polygon serves every request for it.
      if (agent.destinationPolygon_ == 0) {
        glm::vec3 placed;
        dtPolyRef ref = 0;
        // If no polygon is near, the reference stays 0 and no request is made for this
        // destination.
        if (m.Nearest(settings_, agent.destination_, ref, placed)) {
          agent.destination_ = placed;
          agent.destinationPolygon_ = ref;
        }
      }
      agent.destinationDirty_ = false;
      a.targetActive = false;
    }
    // Go, or hold within the stopping distance (or when stopped).
    const dtCrowdAgent* ag = crowd.getAgent(a.crowdIndex);
    // Judged by the crowd's position, which can differ from the object's when updatePosition is
    // off.
    agent.arrived_ = Arrived(agent, ag->npos);
    const bool wantMove = agent.hasDestination_ && !agent.stopped_ && !agent.arrived_;
    if (wantMove && !a.targetActive && agent.destinationPolygon_ != 0) {
      const float t[3] = {agent.destination_.x, agent.destination_.y, agent.destination_.z};
      // A refused request leaves this false, so the next Update asks again.
      a.targetActive = crowd.requestMoveTarget(a.crowdIndex, static_cast<dtPolyRef>(agent.destinationPolygon_), t);
    } else if (!wantMove && a.targetActive) {
      crowd.resetMoveTarget(a.crowdIndex);
      a.targetActive = false;
    }
    // Lets Settle tell the step's own motion apart from a push.
    a.stepFrom = glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
  }

  // The step runs beside the rest of the frame and the next one's behaviours and
  // physics; its result reaches the objects at the next Update (Settle).
  m.stepping = true;
  m.steppedDelta = deltaTime;
  m.worker.Start([&m] {  // small enough for std::function to hold without memory
    const auto start = std::chrono::steady_clock::now();
    m.crowd->update(m.steppedDelta, nullptr);
    m.stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
}

// Does nothing unless a step was started, so Build and Update can both call it at any time.
void NavWorld::Settle() {
  Impl& m = *impl_;
  if (!m.stepping) return;
  m.worker.Wait();
  m.stepping = false;
  dtCrowd& crowd = *m.crowd;
  // Their agents have left the table already, so the loop below does not meet these entries.
  for (int index : m.leaving) crowd.removeAgent(index);
  m.leaving.clear();
  const float deltaTime = m.steppedDelta;
  for (int i = 0; i < m.agents.size(); ++i) {
    if (!m.agents.IsLive(i)) continue;
    Impl::AgentSlot& a = m.agents[i];
    // Covers agents that registered or were warped while the step ran; its result is not theirs.
    if (a.crowdIndex < 0) continue;
    NavMeshAgent& agent = *a.agent;
    dtCrowdAgent* ag = crowd.getEditableAgent(a.crowdIndex);
    a.velocity = glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
    Transform& t = agent.transform();
    const glm::vec3 here = t.position();
    if (here != a.lastPosition) {
      // Moved from outside while the crowd stepped. A teleport is left for the next
      // Update to re-place; a push (a physics contact moves a near enemy every step)
      // counts with the step's own motion, as if the push came first.
      if (glm::distance(here, a.lastPosition) > kWarpDistance) continue;
      // If the step went from x 10.0 to 10.5 while a push moved the object from 10.0 to 10.2, the
      // target is 10.2 + 0.5 = 10.7.
      const glm::vec3 to = here + glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]) - a.stepFrom;
      const float p[3] = {to.x, to.y, to.z};
      // Slides the agent along the mesh towards the target and may stop short at an edge. The
      // position is therefore copied back from the corridor, so that both agree before the next
      // step.
      ag->corridor.movePosition(p, m.query.get(), &m.filter);
      dtVcopy(ag->npos, ag->corridor.getPos());
    }
    agent.arrived_ = Arrived(agent, ag->npos);
    if (agent.updatePosition) t.SetPosition(glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
    const float vx = ag->vel[0], vz = ag->vel[2];
    // The limit is a squared speed, so below 0.01 units a second the agent keeps its heading; so
    // small a velocity gives no steady direction.
    if (agent.updateRotation && vx * vx + vz * vz > 1e-4f) {
      // Turn towards the motion, at most angularSpeed degrees this step (left-handed:
      // yaw 0 faces +z, positive yaw turns towards +x).
      const glm::quat want = glm::angleAxis(std::atan2(vx, vz), glm::vec3(0, 1, 0));
      const glm::quat have = t.rotation();
      const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(have) * want)));
      // At 120 degrees a second and a step of 0.02 s this is 2.4 degrees. With 90 still to turn,
      // slerp gets 2.4 / 90, about 0.027.
      const float maxStep = agent.angularSpeed() * deltaTime;
      // The second test keeps the division below away from an angle near zero.
      if (angle <= maxStep || angle < 1e-3f)
        t.SetRotation(want);
      else
        t.SetRotation(glm::slerp(have, want, maxStep / angle));
    }
    // Read back from the transform, because the next comparison is exact and any rounding in
    // storing the position would count as a push. With updatePosition off, this records where the
    // object really is.
    a.lastPosition = t.position();
  }
}

double NavWorld::crowdStepSeconds() const { return impl_->stepSeconds; }

}  // namespace vq
