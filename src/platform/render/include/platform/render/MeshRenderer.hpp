#pragma once
// The 3D part of a frame: uploaded meshes, materials, the instances submitted this
// frame, a shadow pass from the directional light and the lit pass. Instances are
// sorted by material and mesh and drawn instanced, one draw call per run.
// Buffers keep their capacity between frames, so a steady scene allocates nothing.
#include <string_view>
#include <vector>

#include "platform/math/CameraProjection.hpp"
#include "platform/render/MeshData.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/ShaderProgram.hpp"
#include "platform/render/ShadowMap.hpp"

namespace vq {

class MeshRenderer {
 public:
  MeshRenderer() = default;
  ~MeshRenderer();
  MeshRenderer(const MeshRenderer&) = delete;
  MeshRenderer& operator=(const MeshRenderer&) = delete;

  bool Initialise(int shadowMapSize);

  MeshHandle CreateMesh(const MeshData& data);
  MaterialHandle CreateMaterial(const Material& material);
  // Null for an unknown handle.
  const Material* GetMaterial(MaterialHandle handle) const;
  // Changes a material for every instance that uses it; false for an unknown handle.
  bool EditMaterial(MaterialHandle handle, const Material& material);
  // First material with that name, or an invalid handle.
  MaterialHandle FindMaterial(std::string_view name) const;

  // Unknown or missing mesh/material handles are ignored (logged once each).
  void Submit(const MeshInstance& instance);
  void Submit(MeshHandle mesh, MaterialHandle material, const glm::mat4& world);

  // A frame in two steps: sort and upload the submissions and draw the shadow map
  // (binds its own target), then, with the screen bound and cleared, the lit pass,
  // which also clears the submissions.
  void DrawShadows(const CameraProjection& camera, const DirectionalLight& light, const ShadowSettings& shadows,
                   RenderStats& stats);
  void DrawLit(const CameraProjection& camera, const DirectionalLight& light, const ShadowSettings& shadows,
               RenderStats& stats);

  // A split screen's frame: the submissions cast into one shadow map from the light's
  // `lightViewProjection` and are dropped; then each view submits its instances and
  // draws them lit with DrawViewLit, which samples that same map.
  //
  // The casters that never move are kept apart: SubmitStatic hands over all of them
  // (when they changed), the next DrawSharedShadows draws them once into a kept map
  // over their whole box, and from then on each frame starts from a copy of that map
  // (in its fixed light view) and adds only the submissions. ForgetStaticShadows drops
  // the kept map (a world with none).
  void SubmitStatic(MeshHandle mesh, MaterialHandle material, const glm::mat4& world);
  void ForgetStaticShadows();
  void DrawSharedShadows(const glm::mat4& lightViewProjection, const DirectionalLight& light,
                         const ShadowSettings& shadows, RenderStats& stats);
  void DrawViewLit(const CameraProjection& camera, const DirectionalLight& light, const ShadowSettings& shadows,
                   RenderStats& stats);

 private:
  struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    glm::vec3 low{0.0f}, high{0.0f};  // the vertices' box
  };
  struct Submitted {
    std::uint64_t sortKey = 0;  // transparency, material, mesh
    std::uint32_t mesh = 0;
    std::uint32_t material = 0;
    glm::mat4 world{1.0f};
  };

  void UploadInstances();
  void BindInstanceMatrices(const GpuMesh& mesh, std::size_t firstInstance) const;
  // Draws the uploaded submissions' depth into `target` (cleared, or a copy of `from`).
  void DrawShadowPass(const ShadowMap& target, const ShadowMap* from, const glm::mat4& lightViewProjection,
                      RenderStats& stats);
  int DrawRuns(bool shadowPass, bool transparent, const ShaderProgram& program);

  std::vector<GpuMesh> meshes_;      // index = handle id - 1
  std::vector<Material> materials_;  // index = handle id - 1
  std::vector<Submitted> instances_;
  std::vector<glm::mat4> matrices_;  // sorted instance matrices, as uploaded
  unsigned instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;
  bool warnedBadHandle_ = false;

  ShaderProgram lit_;
  ShaderProgram depth_;
  ShadowMap shadowMap_;
  bool shadowMapReady_ = false;
  bool shadowsDrawn_ = false;
  glm::mat4 lightViewProjection_{1.0f};
  std::vector<Submitted> staticInstances_;  // handed over, not yet drawn into the kept map
  glm::vec3 staticLow_{0.0f}, staticHigh_{0.0f};
  ShadowMap staticShadowMap_;
  bool staticMapMade_ = false;
  bool staticKept_ = false;
  glm::mat4 staticLightViewProjection_{1.0f};

  struct LitUniforms {
    int viewProjection = -1, lightViewProjection = -1, baseColour = -1, emissive = -1, towardsLight = -1,
        lightColour = -1, ambient = -1, shadowsOn = -1, shadowMap = -1, shadowBias = -1, unlit = -1;
  } litUniforms_;
  int depthViewProjection_ = -1;
};

}  // namespace vq
