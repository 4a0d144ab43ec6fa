#pragma once
// Input of a navigation-mesh build: world-space triangles (walkable where they face
// up) and the build's settings.
#include <glm/glm.hpp>

#include <vector>

namespace vq {

struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;  // three per triangle; up-facing when (b - a) x (c - a) points up
  // Places agents walk from. When given, the parts of the mesh that are not connected
  // to one of them (roofs, wall tops, the floor inside a closed building) are left
  // out, so nearest-point searches never pick them.
  std::vector<glm::vec3> seeds;
};

struct NavBuildSettings {
  // Voxel size of the build: smaller is finer and slower.
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  // The largest agent the mesh is made for: the walkable area keeps `agentRadius` from
  // walls; gaps lower than `agentHeight` are closed; steps up to `agentMaxClimb` and
  // slopes up to `agentMaxSlopeDegrees` are walkable.
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlopeDegrees = 45.0f;
  float regionMinSize = 8.0f;         // cells (squared for area): smaller islands are dropped
  float regionMergeSize = 20.0f;      // cells (squared for area)
  float edgeMaxLength = 12.0f;        // world units
  float edgeMaxError = 1.3f;          // cells
  float detailSampleDistance = 6.0f;  // cells
  float detailSampleMaxError = 1.0f;  // cell heights
  // Crowd capacity and the largest agent radius it serves.
  int maxAgents = 256;
  float maxAgentRadius = 2.0f;
  // Half size of the box searched around a point for the nearest place on the mesh;
  // the search grows up to `searchGrowth` times larger when nothing is found.
  glm::vec3 searchExtents{2.0f, 2.0f, 2.0f};
  float searchGrowth = 128.0f;
};

}  // namespace vq
