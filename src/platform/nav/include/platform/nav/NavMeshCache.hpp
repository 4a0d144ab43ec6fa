#pragma once
// The polygons a navigation-mesh build makes (Recast's polygon and detail meshes, the
// slow part of a build), kept in a file between runs so that a scene built again from
// the same triangles and settings skips the voxel work.
//
// The file is outside input: it is read only when its key (a hash of the triangles,
// the settings and this format) matches and its checksum holds, and every index in
// it is checked against the counts before Detour sees it. A file that fails any of
// these is refused with a reason, and the caller builds again. Files are written
// whole to a temporary name and renamed, so a reader never sees half of one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/NavGeometry.hpp"

namespace vq {

struct NavPolygons {
  static constexpr int kVertsPerPolygon = 6;
  float boundsMin[3] = {0, 0, 0};
  float boundsMax[3] = {0, 0, 0};
  std::vector<std::uint16_t> vertices;        // 3 per vertex, in cells from boundsMin
  std::vector<std::uint16_t> polygons;        // 2 * kVertsPerPolygon per polygon: corners, then neighbours
  std::vector<std::uint8_t> areas;            // one per polygon
  std::vector<std::uint16_t> flags;           // one per polygon
  std::vector<std::uint32_t> details;         // 4 per polygon: vertex base, count, triangle base, count
  std::vector<float> detailVertices;          // 3 per vertex
  std::vector<std::uint8_t> detailTriangles;  // 4 per triangle: 3 corners and edge flags

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int polygonCount() const { return static_cast<int>(areas.size()); }
  // Empty when every count and index fits; otherwise what does not.
  std::string Check() const;
};

class NavMeshCache {
 public:
  // The key of a build: the same triangles and settings give the same key.
  static std::uint64_t Key(const NavGeometry& geometry, const NavBuildSettings& settings);
  // The polygons kept in `file` for `key`; nothing, with the reason in `why`, when the
  // file is missing, does not read, is of another key or fails its checks.
  static std::optional<NavPolygons> Read(const std::filesystem::path& file, std::uint64_t key, std::string& why);
  // Writes the polygons for `key` (making the folder); false, with the reason in `why`.
  static bool Write(const std::filesystem::path& file, std::uint64_t key, const NavPolygons& polygons,
                    std::string& why);
};

}  // namespace vq
