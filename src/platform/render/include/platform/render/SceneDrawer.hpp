#pragma once
// Draws one device's scene with the Renderer: every active Renderable as a mesh
// instance at its object's pose, every particle effect's live particles as
// billboards, and the device's UI on top, seen from the scene's main camera.
// Meshes are built once per shape (unit size, scaled per instance) and materials once
// per look, so a steady scene allocates nothing per frame.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/Renderer.hpp"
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

 private:
  MeshHandle MeshFor(Shape shape);
  MaterialHandle MaterialFor(const Renderable& look);
  void SubmitUi(Device& device);

  Renderer& renderer_;
  std::map<Shape, MeshHandle> meshes_;
  using LookKey = std::tuple<std::string, std::uint32_t, std::uint32_t, bool>;
  std::map<LookKey, MaterialHandle> materials_;
  std::vector<TextRun> runs_;  // reused for every label
  std::vector<Renderable*> looks_;
  UiDrawList ui_;
  std::vector<class Canvas*> canvases_;
  std::vector<class ParticleSystem*> effects_;
};

}  // namespace vq
