#pragma once
// Draws one device's scene with the Renderer: every active Renderable as a mesh
// instance at its object's pose, every particle effect's live particles as
// billboards, and the device's UI on top, seen from the scene's main camera.
// Meshes are built once per shape (unit size, scaled per instance) and materials once
// per look, so a steady scene allocates nothing per frame.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/Renderer.hpp"
#include "platform/render/TextFit.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/UiDrawList.hpp"

namespace vq {

class Device;

class SceneDrawer {
 public:
  explicit SceneDrawer(Renderer& renderer);

  // Submits the scene and renders it into a `viewport` of pixels. Returns false when
  // the device has no main camera (nothing 3D is drawn; the UI still is).
  bool Draw(Device& device, glm::ivec2 viewport);

  // One view of a split screen: a device drawn from its own main camera into `rect`.
  struct View {
    Device* device = nullptr;
    ViewRect rect;
  };
  // Draws every view in one pass over a `window` of pixels: the meshes and materials
  // are shared, and the first view's scene (the host's world, which all views show)
  // casts the one shadow map every view samples, its looks that never move
  // (Renderable::isStatic) drawn into it once and kept; `border` shows between the views.
  // `overlay` draws on each view's canvas over its UI, in the view's pixels.
  using Overlay = std::function<void(std::size_t view, Canvas2D& canvas)>;
  void DrawViews(std::span<const View> views, glm::ivec2 window, const glm::vec4& border, const Overlay& overlay = {});

 private:
  // Points the device's cameras and world-space canvases at a viewport of `size`;
  // the main camera's projection, or a plain one (with no camera) when it has none.
  CameraProjection PrepareCamera(Device& device, glm::ivec2 size, bool& hasCamera);
  void SubmitLooks(Device& device);
  void SubmitCasters(Device& device);
  void SubmitEffects(Device& device);
  MeshHandle MeshFor(Shape shape);
  MaterialHandle MaterialFor(const Renderable& look);
  void SubmitUi(Device& device);

  Renderer& renderer_;
  std::map<Shape, MeshHandle> meshes_;
  using LookKey = std::tuple<std::string, std::uint32_t, std::uint32_t, bool>;
  std::map<LookKey, MaterialHandle> materials_;
  std::vector<TextRun> runs_;  // reused for every label
  TextFitter fitter_;          // lines fitted to their label's width
  std::vector<Renderable*> looks_;
  UiDrawList ui_;
  std::vector<class Canvas*> canvases_;
  std::vector<class ParticleSystem*> effects_;
  // The casting looks that never move, as last handed to the renderer's kept map.
  struct StaticCasters {
    std::size_t count = 0;
    glm::vec3 placeSum{0.0f};  // their positions and scales summed: a move or a swap shows
    friend bool operator==(const StaticCasters&, const StaticCasters&) = default;
  };
  StaticCasters keptStatic_;
  std::vector<CameraProjection> viewCameras_;    // one per view
  std::vector<CameraProjection> shadowCameras_;  // the views that have a camera
};

}  // namespace vq
