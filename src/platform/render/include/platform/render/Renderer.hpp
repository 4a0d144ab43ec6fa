#pragma once
// The frame renderer. Each frame the game submits mesh instances, particles and
// canvas (UI) drawing, then calls Render() with the camera: shadow pass, lit scene,
// particles, then the canvas on top. Needs a current OpenGL 3.3 core context
// (see Window) for its whole life; destroy it before the window.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/Canvas2D.hpp"
#include "platform/math/CameraProjection.hpp"
#include "platform/render/FontLibrary.hpp"
#include "platform/render/MeshData.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleBatch.hpp"
#include "platform/render/RenderTypes.hpp"

namespace vq {

struct RendererConfig {
  std::string fontPath = kDefaultFontPath;
  int shadowMapSize = 2048;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False with a reason when shaders cannot be built.
  bool Initialise(const RendererConfig& config, std::string& error);

  // Resources: meshes and materials live as long as the renderer.
  MeshHandle CreateMesh(const MeshData& data) { return meshes_.CreateMesh(data); }
  MaterialHandle CreateMaterial(const Material& material) { return meshes_.CreateMaterial(material); }
  const Material* GetMaterial(MaterialHandle handle) const { return meshes_.GetMaterial(handle); }
  bool EditMaterial(MaterialHandle handle, const Material& material) { return meshes_.EditMaterial(handle, material); }
  MaterialHandle FindMaterial(std::string_view name) const { return meshes_.FindMaterial(name); }

  // Scene settings, kept between frames.
  DirectionalLight& Light() { return light_; }
  ShadowSettings& Shadows() { return shadows_; }
  void SetShadowQuality(ShadowQuality quality) { shadows_.quality = quality; }
  void SetClearColour(const glm::vec4& colour) { clearColour_ = colour; }

  // This frame's content.
  void Submit(const MeshInstance& instance) { meshes_.Submit(instance); }
  void Submit(MeshHandle mesh, MaterialHandle material, const glm::mat4& world) {
    meshes_.Submit(mesh, material, world);
  }
  ParticleBatch& Particles() { return particles_; }
  Canvas2D& Canvas() { return canvas_; }
  // The fonts the canvas draws with (labels are fitted to their width with them).
  FontLibrary& Fonts() { return *fonts_; }
  glm::vec2 MeasureText(std::span<const TextRun> runs, int fontSize) { return fonts_->Measure(runs, fontSize); }

  // Draws everything submitted into the default framebuffer at `viewport` pixels
  // and clears the submissions. The camera's viewport size is used as given.
  void Render(const CameraProjection& camera, glm::ivec2 viewport);
  const RenderStats& LastFrameStats() const { return stats_; }

  // A split screen in one pass: BeginViews clears the window to `border`, the mesh
  // instances submitted so far cast one shadow map that covers every camera in
  // `cameras`, and are dropped. Then each view submits its own content and
  // RenderView draws it lit (sampling that map), with its particles and canvas, inside
  // `rect`; the canvas uses the view's own pixels, origin at its bottom-left corner.
  void BeginViews(std::span<const CameraProjection> cameras, glm::ivec2 window, const glm::vec4& border);
  // The casters that never move, kept in a map of their own (see MeshRenderer): hand
  // them all over when they change, before BeginViews; forget them for a world with none.
  void SubmitStatic(MeshHandle mesh, MaterialHandle material, const glm::mat4& world) {
    meshes_.SubmitStatic(mesh, material, world);
  }
  void ForgetStaticShadows() { meshes_.ForgetStaticShadows(); }
  void RenderView(const CameraProjection& camera, const ViewRect& rect);

 private:
  std::unique_ptr<FontLibrary> fonts_;
  MeshRenderer meshes_;
  ParticleBatch particles_;
  Canvas2D canvas_;
  DirectionalLight light_;
  ShadowSettings shadows_;
  glm::vec4 clearColour_{0.52f, 0.70f, 0.86f, 1.0f};
  RenderStats stats_;
};

}  // namespace vq
