#pragma once
// Plain data the game submits to the renderer each frame: handles, materials,
// mesh instances, the light and the shadow settings.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace vq {

struct MeshHandle {
  std::uint32_t id = 0;  // 0 = none
  bool Valid() const { return id != 0; }
  friend bool operator==(MeshHandle, MeshHandle) = default;
};

struct MaterialHandle {
  std::uint32_t id = 0;  // 0 = none
  bool Valid() const { return id != 0; }
  friend bool operator==(MaterialHandle, MaterialHandle) = default;
};

// Surface look. Skins repaint an object by submitting another material (or by
// changing this one through Renderer::EditMaterial, which repaints every user).
// A base colour alpha below 1 draws blended after the opaque objects.
struct Material {
  std::string name;
  glm::vec4 baseColour{1.0f};
  glm::vec3 emissive{0.0f};  // added after lighting, unaffected by shadows
  bool castsShadows = true;
  bool unlit = false;  // base colour as is (markers, effects)
};

// One object to draw this frame. `enabled = false` is skipped at submit, so callers
// can keep a filled-in instance and flip one flag.
struct MeshInstance {
  MeshHandle mesh;
  MaterialHandle material;
  glm::mat4 world{1.0f};
  bool enabled = true;
};

struct DirectionalLight {
  glm::vec3 direction = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));  // the way light travels
  glm::vec3 colour{1.0f, 0.97f, 0.9f};
  float intensity = 1.0f;
  glm::vec3 ambient{0.38f, 0.40f, 0.45f};
};

enum class ShadowQuality { Disabled, Hard };

// A rectangle of the window in pixels, bottom-left origin: one view of a split screen.
struct ViewRect {
  glm::ivec2 origin{0};
  glm::ivec2 size{0};
  bool Contains(glm::vec2 point) const {
    return point.x >= static_cast<float>(origin.x) && point.y >= static_cast<float>(origin.y) &&
           point.x < static_cast<float>(origin.x + size.x) && point.y < static_cast<float>(origin.y + size.y);
  }
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct ShadowSettings {
  ShadowQuality quality = ShadowQuality::Hard;
  float radius = 30.0f;         // half-size of the shadowed square around the view's focus
  float focusDistance = 15.0f;  // how far ahead of the camera that square is centred
  int mapSize = 2048;           // texels per side (applied at Renderer::Initialise)
  float depthBias = 0.0015f;
};

// One camera-facing square particle, `size` world units across.
struct Particle {
  glm::vec3 position{0.0f};
  float size = 0.1f;
  glm::vec4 colour{1.0f};
};

struct RenderStats {
  int meshDrawCalls = 0;
  int meshInstances = 0;
  int shadowDrawCalls = 0;
  int particles = 0;
  int canvasDrawCalls = 0;
};

}  // namespace vq
