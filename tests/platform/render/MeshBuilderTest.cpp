/*
 * Checks generated geometry as plain vertex and index arrays, with no window. One parameterised
 * test applies the same rules for winding, flat normals and size to a table of shapes. Separate
 * tests cover the plane, which has no inside, the common size of the unit shapes and the dropping
 * of triangles without area.
 */
#include "MeshBuilder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vq {
namespace {

// One row of the shape table. The mesh is built inside the test that uses it, and halfExtents is
// the reach from the origin along each axis, so half the full size.
struct ShapeCase {
  std::string name;
  std::function<MeshData()> build;
  glm::vec3 halfExtents;
};

class MeshBuilderShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every triangle's winding gives its stored normal, the normal points away from the
// (convex, centred) shape, and every vertex lies within the requested size.
TEST_P(MeshBuilderShapes, FlatTrianglesFaceOutwardsWithinTheirSize) {
  const ShapeCase& shape = GetParam();
  const MeshData mesh = shape.build();
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const MeshVertex& a = mesh.vertices[mesh.indices[i]];
    const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
    // The cross product gives the direction the corner order faces; swapping two corners would
    // turn the dot product below to about -1. A value above 0.999 allows roughly 2.6 degrees
    // between the two directions.
    const glm::vec3 winding = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
    EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
    EXPECT_GT(glm::dot(winding, a.normal), 0.999f) << shape.name << " triangle " << i / 3;
    // Corners of one triangle share one normal, so faces that point in different directions cannot
    // share vertices.
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.normal, c.normal);
    const glm::vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GT(glm::dot(centroid, a.normal), 0.0f) << shape.name << " triangle " << i / 3 << " faces inwards";
  }
  // Absolute values fold both sides of the origin together, giving the farthest reach on each
  // axis. Comparing it with halfExtents catches shapes that are too small as well as too large.
  glm::vec3 reach{0.0f};
  for (const MeshVertex& vertex : mesh.vertices) reach = glm::max(reach, glm::abs(vertex.position));
  EXPECT_NEAR(reach.x, shape.halfExtents.x, 1e-4f) << shape.name;
  EXPECT_NEAR(reach.y, shape.halfExtents.y, 1e-4f) << shape.name;
  EXPECT_NEAR(reach.z, shape.halfExtents.z, 1e-4f) << shape.name;
}

// Heights are full lengths, and a capsule's includes its caps: radius 0.5 and height 2 reach 1,
// not 1.5. Eight segments, a multiple of four, allow ring vertices on both the x and z axes, so
// round shapes can reach their radius exactly.
INSTANTIATE_TEST_SUITE_P(
    AllShapes, MeshBuilderShapes,
    ::testing::Values(ShapeCase{"box",
                                [] {
                                  return MeshBuilder::Box({2.0f, 1.0f, 4.0f});
                                },
                                {1.0f, 0.5f, 2.0f}},
                      ShapeCase{"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 3.0f, 8); }, {0.5f, 1.5f, 0.5f}},
                      ShapeCase{"sphere", [] { return MeshBuilder::Sphere(2.0f, 8, 6); }, {2.0f, 2.0f, 2.0f}},
                      ShapeCase{"capsule", [] { return MeshBuilder::Capsule(0.5f, 2.0f, 8, 2); }, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{"cone", [] { return MeshBuilder::Cone(0.5f, 2.0f, 8); }, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{"unit capsule", [] { return MeshBuilder::UnitShape(Shape::Capsule); }, glm::vec3(0.5f)},
                      ShapeCase{"unit cone", [] { return MeshBuilder::UnitShape(Shape::Cone); }, glm::vec3(0.5f)},
                      ShapeCase{"unit sphere", [] { return MeshBuilder::UnitShape(Shape::Sphere); }, glm::vec3(0.5f)},
                      ShapeCase{"box thin",
                                [] {
                                  return MeshBuilder::Box({1.0f, 0.01f, 1.0f});
                                },
                                {0.5f, 0.005f, 0.5f}}),
    [](const ::testing::TestParamInfo<ShapeCase>& param) {
      // GoogleTest takes only letters, digits and underscores in these names, so "unit cone"
      // becomes "unit_cone".
      std::string name = param.param.name;
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

TEST(MeshBuilderTest, PlaneFacesUpAndSpansItsSize) {
  const MeshData plane = MeshBuilder::Plane(6.0f, 2.0f);
  // Two triangles and no more: the plane has an upper side only.
  ASSERT_EQ(plane.indices.size(), 6u);
  for (const MeshVertex& vertex : plane.vertices) {
    EXPECT_EQ(vertex.normal, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(std::abs(vertex.position.x), 3.0f, 1e-5f);
    EXPECT_NEAR(std::abs(vertex.position.z), 1.0f, 1e-5f);
  }
}

// A look's size is its full extents: every shape's unit mesh reaches the unit box's
// faces (round ones as near as their segments allow) and never past them.
TEST(MeshBuilderTest, EveryUnitShapeFillsTheUnitBox) {
  for (Shape shape : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Capsule, Shape::Cone}) {
    SCOPED_TRACE(static_cast<int>(shape));
    glm::vec3 reach{0.0f};
    for (const MeshVertex& vertex : MeshBuilder::UnitShape(shape).vertices)
      reach = glm::max(reach, glm::abs(vertex.position));
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_LE(reach[axis], 0.5f + 1e-5f);
      // Where an axis falls midway between two of n ring vertices, the reach is 0.5 * cos(180 / n
      // degrees): 12 segments give 0.483 and pass, 8 would give 0.462 and fail.
      EXPECT_GT(reach[axis], 0.48f);
    }
  }
}

TEST(MeshBuilderTest, DegenerateTrianglesAreDropped) {
  MeshData mesh;
  // Three points on one line have a zero cross product, which cannot be normalised into a normal,
  // so nothing may be added to the mesh.
  MeshBuilder::AddTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.indices.empty());
}

}  // namespace
}  // namespace vq
