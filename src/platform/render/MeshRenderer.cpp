/*
 * Collects mesh instances for a frame, sorts them so that equal mesh and material pairs sit
 * together, and draws each such group with one instanced call. There are two ways through a frame.
 * With one camera, submit, then DrawShadows, then DrawLit. With several views, submit the casters,
 * call DrawSharedShadows once, then submit and call DrawViewLit for each view. All passes share
 * one instance list and one matrix buffer, so the buffer must be uploaded from the list before
 * anything is drawn. Everything here needs a current OpenGL context.
 */
#include "platform/render/MeshRenderer.hpp"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstddef>

namespace vq {
namespace {

// These numbers must match the layout locations in the shaders below.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kNormalAttribute = 1;
constexpr GLuint kWorldAttribute = 2;  // four vec4 columns: 2..5

// Normals use the inverse transpose of the world matrix, which keeps them perpendicular to the
// surface under uneven scaling.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aWorld;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec4 vLightSpace;
void main() {
    vec4 world = aWorld * vec4(aPosition, 1.0);
    vNormal = transpose(inverse(mat3(aWorld))) * aNormal;
    vLightSpace = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vLightSpace;
uniform vec4 uBaseColour;
uniform vec3 uEmissive;
uniform vec3 uTowardsLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform int uShadowsOn;
uniform int uUnlit;
uniform float uShadowBias;
uniform sampler2DShadow uShadowMap;
out vec4 fragColour;
float Lit(float facing) {
    if (uShadowsOn == 0) return 1.0;
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // Grazing light needs more bias to avoid self-shadowing stripes.
    float bias = uShadowBias * (1.0 + 3.0 * (1.0 - facing));
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}
void main() {
    if (uUnlit != 0) { fragColour = uBaseColour; return; }
    vec3 normal = normalize(vNormal);
    float facing = max(dot(normal, uTowardsLight), 0.0);
    float direct = facing > 0.0 ? facing * Lit(facing) : 0.0;
    vec3 colour = uBaseColour.rgb * (uAmbient + uLightColour * direct) + uEmissive;
    fragColour = vec4(colour, uBaseColour.a);
}
)";

// Reads locations 0 and 2 as the lit shader does, so both passes can use the same vertex arrays.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aWorld;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * aWorld * vec4(aPosition, 1.0); }
)";

// Empty because the pass only needs depth, which is written without a colour output.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The margin lets an alpha a rounding error below 1 still count as opaque; 254/255, about 0.996,
// is already transparent.
bool IsTransparent(const Material& material) { return material.baseColour.a < 0.999f; }

}  // namespace

MeshRenderer::~MeshRenderer() {
  for (GpuMesh& mesh : meshes_) {
    glDeleteVertexArrays(1, &mesh.vertexArray);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
  }
  if (instanceBuffer_ != 0) glDeleteBuffers(1, &instanceBuffer_);
}

bool MeshRenderer::Initialise(int shadowMapSize) {
  if (!lit_.Build("lit", kLitVertex, kLitFragment) || !depth_.Build("shadow depth", kDepthVertex, kDepthFragment)) {
    return false;
  }
  litUniforms_.viewProjection = lit_.Uniform("uViewProjection");
  litUniforms_.lightViewProjection = lit_.Uniform("uLightViewProjection");
  litUniforms_.baseColour = lit_.Uniform("uBaseColour");
  litUniforms_.emissive = lit_.Uniform("uEmissive");
  litUniforms_.towardsLight = lit_.Uniform("uTowardsLight");
  litUniforms_.lightColour = lit_.Uniform("uLightColour");
  litUniforms_.ambient = lit_.Uniform("uAmbient");
  litUniforms_.shadowsOn = lit_.Uniform("uShadowsOn");
  litUniforms_.shadowMap = lit_.Uniform("uShadowMap");
  litUniforms_.shadowBias = lit_.Uniform("uShadowBias");
  litUniforms_.unlit = lit_.Uniform("uUnlit");
  depthViewProjection_ = depth_.Uniform("uViewProjection");
  glGenBuffers(1, &instanceBuffer_);
  // A failed shadow map does not fail the whole setup: the flag stays false and the scene is drawn
  // without shadows.
  shadowMapReady_ = shadowMap_.Create(shadowMapSize);
  instances_.reserve(256);
  matrices_.reserve(256);
  return true;
}

MeshHandle MeshRenderer::CreateMesh(const MeshData& data) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vertexArray);
  glGenBuffers(1, &mesh.vertexBuffer);
  glGenBuffers(1, &mesh.indexBuffer);
  glBindVertexArray(mesh.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPositionAttribute);
  glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kNormalAttribute);
  glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  // Only the enabling and the per-instance stepping are fixed here; the pointers depend on the
  // group being drawn and are set in BindInstanceMatrices.
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(kWorldAttribute + column);
    glVertexAttribDivisor(kWorldAttribute + column, 1);
  }
  // The vertex array records this binding, so it has to happen while the array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  mesh.indexCount = static_cast<int>(data.indices.size());
  // Local bounding box, used by SubmitStatic to find the area the static casters cover.
  for (std::size_t i = 0; i < data.vertices.size(); ++i) {
    mesh.low = i == 0 ? data.vertices[i].position : glm::min(mesh.low, data.vertices[i].position);
    mesh.high = i == 0 ? data.vertices[i].position : glm::max(mesh.high, data.vertices[i].position);
  }
  meshes_.push_back(mesh);
  // Handles are the index plus one, taken after the push, so the first mesh gets 1 and 0 stays
  // free to mean none.
  return MeshHandle{static_cast<std::uint32_t>(meshes_.size())};
}

MaterialHandle MeshRenderer::CreateMaterial(const Material& material) {
  materials_.push_back(material);
  return MaterialHandle{static_cast<std::uint32_t>(materials_.size())};
}

const Material* MeshRenderer::GetMaterial(MaterialHandle handle) const {
  if (handle.id == 0 || handle.id > materials_.size()) return nullptr;
  return &materials_[handle.id - 1];
}

bool MeshRenderer::EditMaterial(MaterialHandle handle, const Material& material) {
  if (handle.id == 0 || handle.id > materials_.size()) return false;
  materials_[handle.id - 1] = material;
  return true;
}

// If several materials share a name, the one created first is found.
MaterialHandle MeshRenderer::FindMaterial(std::string_view name) const {
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i].name == name) return MaterialHandle{static_cast<std::uint32_t>(i + 1)};
  }
  return {};
}

void MeshRenderer::Submit(const MeshInstance& instance) {
  if (instance.enabled) Submit(instance.mesh, instance.material, instance.world);
}

void MeshRenderer::Submit(MeshHandle mesh, MaterialHandle material, const glm::mat4& world) {
  if (mesh.id == 0 || mesh.id > meshes_.size() || material.id == 0 || material.id > materials_.size()) {
    if (!warnedBadHandle_) spdlog::warn("mesh instance with an unknown mesh or material skipped");
    warnedBadHandle_ = true;
    return;
  }
  const bool transparent = IsTransparent(materials_[material.id - 1]);
  Submitted entry;
  // Opaque sorts before transparent through bit 63, then by material, then by mesh. Material 2
  // with mesh 5 gives 0x0000000200000005 when opaque and 0x8000000200000005 when transparent.
  // Equal keys mean the same mesh and material, which is what DrawRuns groups by.
  entry.sortKey =
      (static_cast<std::uint64_t>(transparent) << 63) | (static_cast<std::uint64_t>(material.id) << 32) | mesh.id;
  entry.mesh = mesh.id;
  entry.material = material.id;
  entry.world = world;
  instances_.push_back(entry);
}

// Sorts the list and copies its matrices in the same order, so entry i of instances_ is matrix i
// in the buffer. DrawRuns relies on that, so the list must not change between this call and the
// draw.
void MeshRenderer::UploadInstances() {
  std::sort(instances_.begin(), instances_.end(),
            [](const Submitted& a, const Submitted& b) { return a.sortKey < b.sortKey; });
  matrices_.clear();
  for (const Submitted& entry : instances_) matrices_.push_back(entry.world);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (matrices_.size() > instanceCapacity_) {
    // Doubling avoids a new allocation for each small increase: 300 matrices reserve 600, while 10
    // reserve the minimum of 256.
    instanceCapacity_ = std::max<std::size_t>(matrices_.size() * 2, 256);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(glm::mat4)), nullptr,
                 GL_STREAM_DRAW);
  }
  if (!matrices_.empty()) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(matrices_.size() * sizeof(glm::mat4)),
                    matrices_.data());
  }
}

// OpenGL 3.3 has no draw call that starts at a given instance, so the attribute pointers are moved
// instead. For firstInstance 3 the base is 3 * 64 = 192 bytes, and column 2 starts at 192 + 32 =
// 224. Each pointer refers to the buffer bound at that moment, hence the bind before the loop.
void MeshRenderer::BindInstanceMatrices(const GpuMesh& mesh, std::size_t firstInstance) const {
  glBindVertexArray(mesh.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const std::size_t base = firstInstance * sizeof(glm::mat4);
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(kWorldAttribute + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<const void*>(base + column * sizeof(glm::vec4)));
  }
}

// Walks the sorted list group by group: with keys K, K, K, L the first group spans 0 to 3 and is
// one call with three instances, the second starts at 3. Whether a group belongs to this pass is
// decided from the material as it is now, not from the key. The transparent argument has no effect
// in a shadow pass.
int MeshRenderer::DrawRuns(bool shadowPass, bool transparent, const ShaderProgram& program) {
  int drawCalls = 0;
  std::size_t i = 0;
  while (i < instances_.size()) {
    std::size_t end = i + 1;
    while (end < instances_.size() && instances_[end].sortKey == instances_[i].sortKey) ++end;
    const Material& material = materials_[instances_[i].material - 1];
    const bool wanted = shadowPass ? (material.castsShadows && !IsTransparent(material) && !material.unlit)
                                   : IsTransparent(material) == transparent;
    if (wanted) {
      const GpuMesh& mesh = meshes_[instances_[i].mesh - 1];
      BindInstanceMatrices(mesh, i);
      if (!shadowPass) {
        program.Set(litUniforms_.baseColour, material.baseColour);
        program.Set(litUniforms_.emissive, material.emissive);
        program.Set(litUniforms_.unlit, material.unlit ? 1 : 0);
      }
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - i));
      ++drawCalls;
    }
    i = end;
  }
  return drawCalls;
}

// Has to be called before DrawLit even with shadows off, because it uploads the instances that
// DrawLit draws. The list is kept for that reason.
void MeshRenderer::DrawShadows(const CameraProjection& camera, const DirectionalLight& light,
                               const ShadowSettings& shadows, RenderStats& stats) {
  UploadInstances();
  stats.meshInstances = static_cast<int>(instances_.size());
  shadowsDrawn_ = shadows.quality == ShadowQuality::Hard && shadowMapReady_;
  if (!shadowsDrawn_) return;
  DrawShadowPass(shadowMap_, nullptr, ShadowMap::LightViewProjection(light, shadows, camera, shadowMap_.Size()), stats);
}

// Queues a caster for the kept shadow map only; to be seen, it must also be submitted for the
// views.
void MeshRenderer::SubmitStatic(MeshHandle mesh, MaterialHandle material, const glm::mat4& world) {
  const std::size_t before = instances_.size();
  Submit(mesh, material, world);  // checks the handles and makes the entry
  // Submit rejected the handles, so there is no entry to move.
  if (instances_.size() == before) return;
  staticInstances_.push_back(instances_.back());
  instances_.pop_back();
  // The world box of the mesh's own box under `world`.
  const GpuMesh& shape = meshes_[mesh.id - 1];
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 is binary 101, giving high x, low y and high z.
    const glm::vec3 corner((i & 1) ? shape.high.x : shape.low.x, (i & 2) ? shape.high.y : shape.low.y,
                           (i & 4) ? shape.high.z : shape.low.z);
    const glm::vec3 at(world * glm::vec4(corner, 1.0f));
    // The first corner of a new batch restarts the box, so it covers only the casters queued since
    // the last static map was drawn. After a change, submit all static casters again, not just the
    // new one.
    const bool first = staticInstances_.size() == 1 && i == 0;
    staticLow_ = first ? at : glm::min(staticLow_, at);
    staticHigh_ = first ? at : glm::max(staticHigh_, at);
  }
}

// The texture stays allocated for the next batch; until then shadows use the matrix passed to
// DrawSharedShadows.
void MeshRenderer::ForgetStaticShadows() {
  staticInstances_.clear();
  staticKept_ = false;
}

void MeshRenderer::DrawSharedShadows(const glm::mat4& lightViewProjection, const DirectionalLight& light,
                                     const ShadowSettings& shadows, RenderStats& stats) {
  shadowsDrawn_ = shadows.quality == ShadowQuality::Hard && shadowMapReady_;
  if (!staticInstances_.empty() && shadowMapReady_) {
    // Made on first need and at the size of the main map, since the shared pass starts from it.
    if (!staticMapMade_) staticMapMade_ = staticShadowMap_.Create(shadowMap_.Size());
    staticLightViewProjection_ = ShadowMap::LightViewProjectionOver(light, staticLow_, staticHigh_);
    // UploadInstances and DrawRuns work on instances_, so the static list takes its place for this
    // pass and the moving casters wait in the other one.
    instances_.swap(staticInstances_);
    UploadInstances();
    if (staticMapMade_) DrawShadowPass(staticShadowMap_, nullptr, staticLightViewProjection_, stats);
    instances_.swap(staticInstances_);
    staticInstances_.clear();
    staticKept_ = staticMapMade_;
  }
  // The buffer may still hold the static matrices, so the moving casters are uploaded after the
  // swap back.
  UploadInstances();
  // With a kept map, the moving casters must use the matrix it was drawn with, or the two sets of
  // depths would not fit together in one texture.
  if (shadowsDrawn_ && staticKept_)
    DrawShadowPass(shadowMap_, &staticShadowMap_, staticLightViewProjection_, stats);
  else if (shadowsDrawn_)
    DrawShadowPass(shadowMap_, nullptr, lightViewProjection, stats);
  instances_.clear();
}

void MeshRenderer::DrawViewLit(const CameraProjection& camera, const DirectionalLight& light,
                               const ShadowSettings& shadows, RenderStats& stats) {
  UploadInstances();
  stats.meshInstances += static_cast<int>(instances_.size());
  if (instances_.empty()) return;
  const int before = stats.meshDrawCalls;
  DrawLit(camera, light, shadows, stats);
  // DrawLit assigns its count instead of adding to it. With 10 calls before and 4 in this view, it
  // leaves 4 and this line makes it 14.
  stats.meshDrawCalls += before;
}

void MeshRenderer::DrawShadowPass(const ShadowMap& target, const ShadowMap* from, const glm::mat4& lightViewProjection,
                                  RenderStats& stats) {
  // Lighting samples shadowMap_, so only a pass into that map may change the matrix used for the
  // lookup.
  if (&target == &shadowMap_) lightViewProjection_ = lightViewProjection;
  if (from)
    target.BeginPassFrom(*from);
  else
    target.BeginPass();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Both faces cast, so open meshes (planes) still shadow; the offset fights acne.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  depth_.Use();
  depth_.Set(depthViewProjection_, lightViewProjection);
  stats.shadowDrawCalls += DrawRuns(true, false, depth_);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
  // Leaves the default framebuffer bound; a caller drawing elsewhere must bind its target again.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void MeshRenderer::DrawLit(const CameraProjection& camera, const DirectionalLight& light, const ShadowSettings& shadows,
                           RenderStats& stats) {
  if (instances_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Triangles are built with cross(b - a, c - a) pointing outwards; in this left-handed
  // world that shows clockwise on screen, so clockwise faces are the front.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  lit_.Use();
  lit_.Set(litUniforms_.viewProjection, camera.ViewProjectionMatrix());
  lit_.Set(litUniforms_.lightViewProjection, lightViewProjection_);
  glm::vec3 towardsLight = -light.direction;
  // Normalising a zero vector would give NaN, so a light without a direction shines from straight
  // above.
  if (glm::dot(towardsLight, towardsLight) < 1e-8f) towardsLight = glm::vec3(0.0f, 1.0f, 0.0f);
  lit_.Set(litUniforms_.towardsLight, glm::normalize(towardsLight));
  lit_.Set(litUniforms_.lightColour, light.colour * light.intensity);
  lit_.Set(litUniforms_.ambient, light.ambient);
  lit_.Set(litUniforms_.shadowsOn, shadowsDrawn_ ? 1 : 0);
  lit_.Set(litUniforms_.shadowBias, shadows.depthBias);
  lit_.Set(litUniforms_.shadowMap, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.DepthTexture());

  // Opaque first, so its depth is in place to hide the transparent groups that lie behind it.
  stats.meshDrawCalls = DrawRuns(false, false, lit_);
  glEnable(GL_BLEND);
  // Alpha is blended with its own factors so the target keeps its coverage: 0.5 over an opaque
  // pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces still test depth but do not write it, so one does not cut out another
  // drawn after it.
  glDepthMask(GL_FALSE);
  stats.meshDrawCalls += DrawRuns(false, true, lit_);
  // Clearing the depth buffer obeys this mask too, so leaving it off would make the next clear do
  // nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  // Ends the frame or view; the next one has to submit its instances anew.
  instances_.clear();
}

}  // namespace vq
