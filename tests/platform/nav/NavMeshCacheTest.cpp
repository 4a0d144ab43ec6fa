// Navigation builds kept in a file between runs: read back only when they match and
// hold, rebuilt otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/device/ProcessFolder.hpp"
#include "platform/nav/NavMeshCache.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace vqtest {
namespace {

// Checks that a navigation build saved to disk is reused only when its inputs match and its
// contents hold. Scenes with their own devices build against one cache path, so the file is all
// that passes between them and the order of builds decides who writes and who reads.
// builtFromCache tells which way a mesh came, and DetourTileData shows that both ways end in the
// same bytes. The last test goes past NavWorld and hands damaged polygons to NavMeshCache itself.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a shorter damaged copy leaves no tail of the old file. The stream is a
// temporary, closed at the end of the statement, so the bytes are out before the next build reads
// them.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// One device's scene: a 40 x 40 floor with a building, and optionally a second one.
struct Scene {
  explicit Scene(bool secondBuilding = false) : scope(device) {
    device.log().SetEcho(false);
    Box({0, -0.5f, 0}, {40, 1, 40});
    Box({0, 3, 0}, {8, 6, 8});
    if (secondBuilding) Box({12, 3, 12}, {6, 6, 6});
  }
  void Box(const glm::vec3& p, const glm::vec3& size) {
    vq::GameObject& o = device.CreateObject("Box");
    o.transform().SetPosition(p);
    o.AddComponent<vq::BoxCollider>(size);
  }
  // The floor's top is at y = 0 and the buildings cover x and z from -4 to 4 and from 9 to 15, so
  // the seed at (-15, 0, -15) lies on open floor in both layouts.
  vq::NavGeometry Geometry() {
    vq::NavGeometry g;
    vq::PhysicsWorld::CollectStaticTriangles(device, g.vertices, g.indices);
    g.seeds.push_back({-15, 0, -15});
    return g;
  }
  bool Build(const std::filesystem::path& file, const vq::NavBuildSettings& settings = {}) {
    nav().SetCacheFile(file);
    return nav().Build(Geometry(), settings);
  }
  vq::NavWorld& nav() { return device.Get<vq::NavWorld>(); }

  // Must stay above scope: members are made in this order and destroyed in reverse, so the scope
  // opens on a finished device and closes before the device goes.
  vq::Device device{"nav-cache-test"};
  vq::Device::Scope scope;
};

class NavMeshCacheTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = vq::ProcessFolder::Fresh("velquor-tests", "navcache");
  // Nothing here makes the "kept" folder, so the first test's exists check also requires saving to
  // create it.
  std::filesystem::path file = folder / "kept" / "arena.navmesh";
};

TEST_F(NavMeshCacheTest, ASecondBuildReadsTheKeptPolygonsAndMakesTheSameMesh) {
  Scene first;
  ASSERT_TRUE(first.Build(file));
  EXPECT_FALSE(first.nav().builtFromCache());
  ASSERT_TRUE(std::filesystem::exists(file));

  Scene second;
  ASSERT_TRUE(second.Build(file));
  EXPECT_TRUE(second.nav().builtFromCache());
  EXPECT_EQ(second.nav().DetourTileData(), first.nav().DetourTileData());
  std::vector<glm::vec3> corners;
  // The straight line along x = 0 runs into the building between z = -4 and 4, so a right path
  // needs a corner besides its start and end.
  EXPECT_TRUE(second.nav().FindPath({0, 0, -10}, {0, 0, 10}, corners));
  EXPECT_GT(corners.size(), 2u);  // round the building
}

TEST_F(NavMeshCacheTest, OtherGeometryOrSettingsBuildAnewAndReplaceTheFile) {
  ASSERT_TRUE(Scene().Build(file));
  vq::NavBuildSettings finer;
  finer.cellSize = 0.15f;
  struct Case {
    const char* what;
    bool secondBuilding;
    vq::NavBuildSettings settings;
  };
  // The file carries over: the two-building mesh kept by the first case is what the finer-cell
  // build finds and replaces.
  for (const Case& c : {Case{"another building", true, {}}, Case{"finer cells", false, finer}}) {
    SCOPED_TRACE(c.what);
    Scene changed(c.secondBuilding);
    ASSERT_TRUE(changed.Build(file, c.settings));
    EXPECT_FALSE(changed.nav().builtFromCache());
    // The same inputs a second time: reading from the cache now proves that the build before it
    // replaced the file.
    Scene again(c.secondBuilding);
    ASSERT_TRUE(again.Build(file, c.settings));
    EXPECT_TRUE(again.nav().builtFromCache());
    EXPECT_EQ(again.nav().DetourTileData(), changed.nav().DetourTileData());
  }
}

TEST_F(NavMeshCacheTest, ADamagedFileIsRefusedAndTheMeshBuiltAndKeptAgain) {
  Scene reference;
  ASSERT_TRUE(reference.Build(file));
  const std::string good = ReadBytes(file);
  // The cuts below use fixed offsets of 8 and 32 bytes, so the file must be longer than these for
  // them to remove what they mean to.
  ASSERT_GT(good.size(), 64u);
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
  };
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
      {"header only", [](std::string b) { return b.substr(0, 32); }},
      {"a byte of the polygons flipped",
       [](std::string b) {
         // XOR with 0x40 changes one bit whatever the byte was (0x00 becomes 0x40), and the length
         // stays right, so only a check of the contents can notice.
         b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x40);
         return b;
       }},
      {"bytes past its end", [](std::string b) { return b + "extra"; }},
      {"another format", [](std::string b) { return "XXXXXXXX" + b.substr(8); }},
      {"text", [](std::string) { return std::string(200, 'a'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, c.damage(good));
    Scene scene;
    ASSERT_TRUE(scene.Build(file));
    EXPECT_FALSE(scene.nav().builtFromCache());
    EXPECT_EQ(scene.nav().DetourTileData(), reference.nav().DetourTileData());
    // Holds only while equal inputs save equal bytes, so nothing that varies from run to run may
    // go into the format.
    EXPECT_EQ(ReadBytes(file), good);  // kept again, whole
  }
}

// What the checksum cannot catch (a file made to fit it) the checks on every index do.
TEST_F(NavMeshCacheTest, PolygonsNamingWhatTheyLackFailTheChecksAndAreNotWritten) {
  Scene scene;
  const vq::NavGeometry geometry = scene.Geometry();
  ASSERT_TRUE(scene.Build(file));
  // The key must come from the same geometry and default settings that Build used, or Read would
  // refuse the file.
  const std::uint64_t key = vq::NavMeshCache::Key(geometry, {});
  std::string why;
  const std::optional<vq::NavPolygons> good = vq::NavMeshCache::Read(file, key, why);
  ASSERT_TRUE(good) << why;
  EXPECT_EQ(good->Check(), "");
  EXPECT_FALSE(vq::NavMeshCache::Read(file, key + 1, why));

  constexpr int nvp = vq::NavPolygons::kVertsPerPolygon;
  struct Case {
    const char* what;
    std::function<void(vq::NavPolygons&)> damage;
  };
  // Counts serve as the first index out of range. A polygon holds its nvp corners, then its nvp
  // neighbours, and 0xffff ends the corners early. Each four details are first vertex, vertex
  // count, first triangle and triangle count. Detour's areas run from 0 to 63.
  const Case cases[] = {
      {"a corner past the vertices",
       [](vq::NavPolygons& p) { p.polygons[0] = static_cast<std::uint16_t>(p.vertexCount()); }},
      {"a neighbour past the polygons",
       [](vq::NavPolygons& p) { p.polygons[nvp] = static_cast<std::uint16_t>(p.polygonCount()); }},
      {"two corners", [](vq::NavPolygons& p) { p.polygons[2] = 0xffff; }},
      {"an area Detour does not have", [](vq::NavPolygons& p) { p.areas[0] = 64; }},
      {"detail vertices past the list",
       [](vq::NavPolygons& p) { p.details[0] = static_cast<std::uint32_t>(p.detailVertices.size() / 3); }},
      {"fewer detail vertices than corners", [](vq::NavPolygons& p) { p.details[1] = 2; }},
      {"detail triangles past the list",
       [](vq::NavPolygons& p) { p.details[3] = static_cast<std::uint32_t>(p.detailTriangles.size() / 4) + 1; }},
      {"a detail triangle naming a missing vertex",
       [](vq::NavPolygons& p) { p.detailTriangles[p.details[2] * 4] = static_cast<std::uint8_t>(p.details[1]); }},
      {"a flag missing", [](vq::NavPolygons& p) { p.flags.pop_back(); }},
      {"no polygons", [](vq::NavPolygons& p) { p = vq::NavPolygons{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so the damage under test is the only one.
    vq::NavPolygons bad = *good;
    c.damage(bad);
    EXPECT_NE(bad.Check(), "");
    EXPECT_FALSE(vq::NavMeshCache::Write(folder / "bad.navmesh", key, bad, why));
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.navmesh"));
  }
}

}  // namespace
}  // namespace vqtest
