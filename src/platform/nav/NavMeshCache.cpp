/*
 * Keeps the polygons of a navigation mesh in a file, so that a later build from the same input can
 * skip the voxel work. Key hashes the geometry and the settings that shape the polygons; Write
 * stores that key with a size, a checksum and the arrays, and Read accepts a file only when all of
 * these agree. Both pass the polygons through Check, so the index and length rules hold on the way
 * out and on the way in. Failures come back as a short reason in `why`.
 */
#include "platform/nav/NavMeshCache.hpp"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

namespace vq {

namespace {

// Bump when the layout below or what a build makes from the same input changes.
constexpr char kMagic[8] = {'V', 'Q', 'N', 'A', 'V', 'M', 'C', '2'};
constexpr std::uint64_t kFormat = 2;
// 64 MiB, tested on the file's size before its bytes are read into memory.
constexpr std::uintmax_t kLargestFile = 64u << 20;
// Fills the unused corner places of a polygon, so it can never be a real index.
constexpr std::uint16_t kNoIndex = 0xffff;
constexpr std::uint16_t kBorderEdge = 0x8000;  // a neighbour entry on the tile's border
constexpr int kAreaLimit = 64;                 // Detour's area numbers

// Each byte is XORed in and the value multiplied, wrapping modulo 2^64, so the order of the bytes
// counts as well as their values.
struct Hash {
  std::uint64_t value = 1469598103934665603ull;
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  // Hashes the bytes of the object in memory, so use it for plain numbers: padding inside a struct
  // would make equal values hash differently.
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
};

// Appends the arrays in a fixed order, or reads them back with every length checked.
struct Writer {
  std::string out;
  template <typename T>
  void Value(const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  // No length goes out with the array. Write stores the counts ahead of all arrays, and Read has
  // to ask for the same order.
  template <typename T>
  void Array(const std::vector<T>& v) {
    out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
  }
};

// A failure sticks: after one short read the later ones do nothing, so Read can make a run of them
// and test `ok` once at the end.
struct Reader {
  const char* at;
  const char* end;
  bool ok = true;
  template <typename T>
  void Value(T& v) {
    if (!ok || static_cast<std::size_t>(end - at) < sizeof v) {
      ok = false;
      return;
    }
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
  }
  template <typename T>
  void Array(std::vector<T>& v, std::size_t count) {
    // Dividing the bytes left avoids an overflow in count * sizeof(T). With 10 bytes left and
    // 2-byte elements, 5 fit and 6 fail. The test comes before the resize, so a damaged count
    // allocates nothing.
    if (!ok || static_cast<std::size_t>(end - at) / sizeof(T) < count) {
      ok = false;
      return;
    }
    v.resize(count);
    std::memcpy(v.data(), at, count * sizeof(T));
    at += count * sizeof(T);
  }
};

std::uint64_t Checksum(const char* data, std::size_t size) {
  Hash h;
  h.Bytes(data, size);
  return h.value;
}

}  // namespace

// Returns the first fault found, or an empty string when the arrays agree. The sizes are tested
// first because the loop below indexes by them.
std::string NavPolygons::Check() const {
  const int nv = vertexCount(), np = polygonCount();
  constexpr int nvp = kVertsPerPolygon;
  if (vertices.size() % 3 != 0) return "vertices not in threes";
  if (np == 0) return "no polygons";
  if (nv >= kNoIndex || np >= kNoIndex) return "more vertices or polygons than a tile holds";
  if (polygons.size() != static_cast<std::size_t>(np) * 2 * nvp || flags.size() != areas.size() ||
      details.size() != static_cast<std::size_t>(np) * 4 || detailVertices.size() % 3 != 0 ||
      detailTriangles.size() % 4 != 0)
    return "array sizes disagree with the polygon count";
  const std::size_t detailVertexCount = detailVertices.size() / 3, detailTriangleCount = detailTriangles.size() / 4;
  for (int p = 0; p < np; ++p) {
    // A row holds the corners first and then one neighbour for each edge: 12 entries for 6
    // corners.
    const std::uint16_t* poly = &polygons[static_cast<std::size_t>(p) * 2 * nvp];
    int corners = 0;
    while (corners < nvp && poly[corners] != kNoIndex) ++corners;
    if (corners < 3) return fmt::format("polygon {} has {} corners", p, corners);
    for (int j = 0; j < nvp; ++j) {
      if (j < corners && poly[j] >= nv) return fmt::format("polygon {} names vertex {} of {}", p, poly[j], nv);
      if (j >= corners && poly[j] != kNoIndex) return fmt::format("polygon {} has a corner after its end", p);
      // An entry with the top bit set is not a polygon number. That covers kNoIndex too, so an
      // edge without a neighbour passes.
      const std::uint16_t next = poly[nvp + j];
      if (j < corners && !(next & kBorderEdge) && next >= np)
        return fmt::format("polygon {} names neighbour {} of {}", p, next, np);
    }
    if (areas[static_cast<std::size_t>(p)] >= kAreaLimit)
      return fmt::format("polygon {} has area {}", p, areas[static_cast<std::size_t>(p)]);
    // First vertex, vertex count, first triangle and triangle count of this polygon's detail mesh.
    const std::uint32_t* d = &details[static_cast<std::size_t>(p) * 4];
    // A detail mesh starts with its polygon's corners; its triangles name them first.
    if (d[1] < static_cast<std::uint32_t>(corners) || d[0] > detailVertexCount || d[1] > detailVertexCount - d[0])
      return fmt::format("polygon {} has detail vertices outside the list", p);
    // Subtracting after the first test cannot go below zero, while d[2] + d[3] could wrap. Of 10
    // triangles, start 8 with count 2 passes and count 3 fails.
    if (d[2] > detailTriangleCount || d[3] > detailTriangleCount - d[2])
      return fmt::format("polygon {} has detail triangles outside the list", p);
    // The three indices count from the polygon's own first detail vertex, hence the limit d[1].
    // The fourth byte of a triangle is not an index.
    for (std::uint32_t t = d[2]; t < d[2] + d[3]; ++t)
      for (int k = 0; k < 3; ++k)
        if (detailTriangles[t * 4 + static_cast<std::size_t>(k)] >= d[1])
          return fmt::format("polygon {} has a detail triangle naming a vertex it lacks", p);
  }
  // Written as a negated <= so that a NaN bound fails as well.
  for (int k = 0; k < 3; ++k)
    if (!(boundsMin[k] <= boundsMax[k])) return "bounds inside out";
  return {};
}

std::uint64_t NavMeshCache::Key(const NavGeometry& geometry, const NavBuildSettings& s) {
  Hash h;
  h.Value(kFormat);
  // The count goes in ahead of the bytes, so data moved from the end of one array to the start of
  // the next changes the key.
  h.Value(geometry.vertices.size());
  h.Bytes(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
  h.Value(geometry.indices.size());
  h.Bytes(geometry.indices.data(), geometry.indices.size() * sizeof(int));
  // Only the settings that shape the polygons (the seeds, the crowd and the searches
  // act on the mesh after it is made).
  for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlopeDegrees,
                  s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                  s.detailSampleMaxError})
    h.Value(v);
  return h.value;
}

// Tests run from cheap to costly: size, header, key, checksum, lengths, then Check. Any failure
// gives no polygons, and NavWorld::Build then makes them anew.
std::optional<NavPolygons> NavMeshCache::Read(const std::filesystem::path& file, std::uint64_t key, std::string& why) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) {
    why = "no file";
    return std::nullopt;
  }
  if (size > kLargestFile) {
    why = fmt::format("{} bytes is too large", size);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    why = "it does not read";
    return std::nullopt;
  }
  Reader r{bytes.data(), bytes.data() + bytes.size()};
  char magic[sizeof kMagic] = {};
  std::uint64_t fileKey = 0, payloadSize = 0, checksum = 0;
  for (char& c : magic) r.Value(c);
  r.Value(fileKey);
  r.Value(payloadSize);
  r.Value(checksum);
  if (!r.ok || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    why = "not a navigation cache of this version";
    return std::nullopt;
  }
  if (fileKey != key) {
    why = "made from other geometry or settings";
    return std::nullopt;
  }
  if (payloadSize != static_cast<std::uint64_t>(r.end - r.at) ||
      Checksum(r.at, static_cast<std::size_t>(r.end - r.at)) != checksum) {
    why = "its checksum does not hold (cut short or damaged)";
    return std::nullopt;
  }
  NavPolygons p;
  std::uint32_t nv = 0, np = 0, nvp = 0, ndv = 0, ndt = 0;
  for (float& f : p.boundsMin) r.Value(f);
  for (float& f : p.boundsMax) r.Value(f);
  r.Value(nv);
  r.Value(np);
  r.Value(nvp);
  r.Value(ndv);
  r.Value(ndt);
  // After a short read nvp may still be 0; `r.ok` leaves that case to the length test below, which
  // names the real cause.
  if (r.ok && nvp != NavPolygons::kVertsPerPolygon) {
    why = fmt::format("{} corners a polygon", nvp);
    return std::nullopt;
  }
  // Widened before multiplying: a damaged count of 2,000,000,000 times 3 would wrap in 32 bits and
  // could pass as a small length.
  r.Array(p.vertices, std::size_t{nv} * 3);
  r.Array(p.polygons, std::size_t{np} * 2 * NavPolygons::kVertsPerPolygon);
  r.Array(p.areas, np);
  r.Array(p.flags, np);
  r.Array(p.details, std::size_t{np} * 4);
  r.Array(p.detailVertices, std::size_t{ndv} * 3);
  r.Array(p.detailTriangles, std::size_t{ndt} * 4);
  // Bytes left over are as wrong as bytes missing.
  if (!r.ok || r.at != r.end) {
    why = "its lengths do not add up";
    return std::nullopt;
  }
  if (std::string fault = p.Check(); !fault.empty()) {
    why = std::move(fault);
    return std::nullopt;
  }
  return p;
}

bool NavMeshCache::Write(const std::filesystem::path& file, std::uint64_t key, const NavPolygons& p, std::string& why) {
  if (std::string fault = p.Check(); !fault.empty()) {
    why = std::move(fault);
    return false;
  }
  // The payload is made first because the header carries its size and checksum.
  Writer payload;
  for (float f : p.boundsMin) payload.Value(f);
  for (float f : p.boundsMax) payload.Value(f);
  payload.Value(static_cast<std::uint32_t>(p.vertexCount()));
  payload.Value(static_cast<std::uint32_t>(p.polygonCount()));
  payload.Value(static_cast<std::uint32_t>(NavPolygons::kVertsPerPolygon));
  payload.Value(static_cast<std::uint32_t>(p.detailVertices.size() / 3));
  payload.Value(static_cast<std::uint32_t>(p.detailTriangles.size() / 4));
  payload.Array(p.vertices);
  payload.Array(p.polygons);
  payload.Array(p.areas);
  payload.Array(p.flags);
  payload.Array(p.details);
  payload.Array(p.detailVertices);
  payload.Array(p.detailTriangles);
  Writer head;
  for (char c : kMagic) head.Value(c);
  head.Value(key);
  head.Value(static_cast<std::uint64_t>(payload.out.size()));
  head.Value(Checksum(payload.out.data(), payload.out.size()));

  std::error_code error;
  // An error here is not tested by itself: without the folder the open below fails, and the flush
  // reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  // Another process may write the same file at once: each writes its own and renames.
  std::filesystem::path partial = file;
  // For process 1234, nav.bin becomes nav.bin.1234.partial. It lies in the same folder, so the
  // rename stays within one file system and readers never meet a half-written file.
  partial += fmt::format(".{}.partial", ::getpid());
  {
    // The stream lives in its own block so that the file is closed before it is renamed.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(head.out.data(), static_cast<std::streamsize>(head.out.size()));
    out.write(payload.out.data(), static_cast<std::streamsize>(payload.out.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers them
    // all.
    if (!out.flush()) {
      std::filesystem::remove(partial, error);
      why = "it could not be written";
      return false;
    }
  }
  std::filesystem::rename(partial, file, error);
  if (error) {
    std::filesystem::remove(partial, error);
    why = "it could not be put in place";
    return false;
  }
  return true;
}

}  // namespace vq
