/*
 * Walks a device's components and turns them into renderer submissions: meshes, particles, shadow
 * casters and UI. Draw serves one device that fills the viewport. DrawViews goes over its views
 * twice, first to gather the cameras and one set of shadow casters for the shared shadows, then to
 * submit and render each view in turn. Meshes and materials are created on first use and cached,
 * and the component lists are members that each pass refills.
 */
#include "platform/render/SceneDrawer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "MeshBuilder.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiDrawList.hpp"
#include "platform/ui/UiImage.hpp"

namespace vq {

namespace {
// Red lands in the top byte and alpha in the lowest. Adding 0.5 rounds to the nearest step, so (1,
// 0.5, 0, 1) becomes 0xFF8000FF.
std::uint32_t PackColour(const glm::vec4& c) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(glm::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}
// An "edge" sprite glows this share of its shorter side in from its edges.
constexpr float kEdgeGlowDepth = 0.15f;

std::uint32_t PackEmissive(const glm::vec3& c) { return PackColour(glm::vec4(c, 1.0f)); }

// A combined alignment is split into a column here and a row in VerticalOf: UpperRight gives Right
// and Top. The default branch takes the middle column, as it takes the middle row there.
TextAlign HorizontalOf(Text::Alignment a) {
  switch (a) {
    case Text::Alignment::UpperLeft:
    case Text::Alignment::MiddleLeft:
    case Text::Alignment::LowerLeft:
      return TextAlign::Left;
    case Text::Alignment::UpperRight:
    case Text::Alignment::MiddleRight:
    case Text::Alignment::LowerRight:
      return TextAlign::Right;
    default:
      return TextAlign::Centre;
  }
}
TextVerticalAlign VerticalOf(Text::Alignment a) {
  switch (a) {
    case Text::Alignment::UpperLeft:
    case Text::Alignment::UpperCenter:
    case Text::Alignment::UpperRight:
      return TextVerticalAlign::Top;
    case Text::Alignment::LowerLeft:
    case Text::Alignment::LowerCenter:
    case Text::Alignment::LowerRight:
      return TextVerticalAlign::Bottom;
    default:
      return TextVerticalAlign::Middle;
  }
}
}  // namespace

SceneDrawer::SceneDrawer(Renderer& renderer) : renderer_(renderer) {}

// Each shape needs just one mesh, because a look's own size is applied through the world matrix.
MeshHandle SceneDrawer::MeshFor(Shape shape) {
  auto it = meshes_.find(shape);
  if (it != meshes_.end()) return it->second;
  const MeshData data = MeshBuilder::UnitShape(shape);
  const MeshHandle handle = renderer_.CreateMesh(data);
  meshes_[shape] = handle;
  return handle;
}

MaterialHandle SceneDrawer::MaterialFor(const Renderable& look) {
  // Colours are compared as packed bytes, so looks whose colours round to the same bytes share one
  // material, which holds the unrounded values of the look that came first.
  const LookKey key{look.material, PackColour(look.colour), PackEmissive(look.emissive), look.castShadows};
  auto it = materials_.find(key);
  if (it != materials_.end()) return it->second;
  Material m;
  m.name = look.material;
  m.baseColour = look.colour;
  m.emissive = look.emissive;
  m.castsShadows = look.castShadows;
  const MaterialHandle handle = renderer_.CreateMaterial(m);
  materials_[key] = handle;
  return handle;
}

void SceneDrawer::SubmitUi(Device& device) {
  Canvas2D& canvas = renderer_.Canvas();
  for (const UiDrawItem& item : ui_.Collect(device)) {
    // The canvas keeps its clip from one item to the next, so each item must set its own or clear
    // the last one.
    if (item.clipped) {
      canvas.SetClip(item.clip.min, item.clip.max);
    } else {
      canvas.ClearClip();
    }
    if (item.kind == UiDrawItem::Kind::Image && item.image) {
      const UiImage& image = *item.image;
      // These sprite names select shapes that the canvas draws itself; any other name falls
      // through to the quad below.
      if (image.sprite == "circle") {
        // The circle fits the shorter side: an 80x40 item gets radius 20.
        canvas.DrawCircle(item.centre, 0.5f * std::min(item.size.x, item.size.y), item.colour);
        continue;
      }
      if (image.sprite == "wifi") {
        canvas.DrawWifi(item.centre, std::min(item.size.x, item.size.y), item.colour);
        continue;
      }
      if (image.sprite == "arrow") {
        canvas.DrawArrow(item.centre, item.size, item.rotationDegrees, item.colour);
        continue;
      }
      if (image.sprite == "edge") {
        // The canvas takes the minimum corner here, not the centre. A 200x100 item glows 15 units
        // inwards.
        canvas.DrawEdgeGlow(item.centre - item.size * 0.5f, item.size,
                            kEdgeGlowDepth * std::min(item.size.x, item.size.y), item.colour);
        continue;
      }
      CanvasQuad quad;
      quad.centre = item.centre;
      quad.size = item.size;
      quad.rotationDegrees = item.rotationDegrees;
      quad.colour = item.colour;
      switch (image.fillMethod) {
        case UiImage::FillMethod::Horizontal:
          quad.fillMethod = FillMethod::Horizontal;
          quad.fillFromRight = image.fillOrigin == 1;
          break;
        case UiImage::FillMethod::Radial360:
          quad.fillMethod = FillMethod::Radial360;
          quad.clockwise = image.fillClockwise;
          break;
        default:
          break;
      }
      quad.fillAmount = image.FillFraction();
      canvas.DrawQuad(quad);
    } else if (item.kind == UiDrawItem::Kind::Text && item.text) {
      // The runs' strings keep their storage from label to label and frame to frame.
      if (runs_.size() < item.runs.size()) runs_.resize(item.runs.size());
      for (std::size_t i = 0; i < item.runs.size(); ++i) {
        runs_[i].text.assign(item.runs[i].text);
        runs_[i].colour = item.runs[i].colour;
      }
      const glm::vec2 min = item.centre - item.size * 0.5f;
      // Rounds to whole pixels and never goes below 1: size 14 at 1.25 pixels per unit is 17.5 and
      // becomes 18.
      const int pixels = std::max(1, static_cast<int>(item.text->fontSize * item.pixelsPerUnit + 0.5f));
      // runs_ only grows, so it may still hold entries of a longer label; the span stops at this
      // item's count.
      const std::span<const TextRun> runs(runs_.data(), item.runs.size());
      // The unfitted runs are drawn when overflow is Visible or when no font is available at this
      // pixel size.
      std::span<const TextRun> lines = runs;
      if (item.text->overflow != Text::Overflow::Visible)
        if (Font* font = renderer_.Fonts().Get(pixels))
          lines = fitter_.Fit(*font, runs, item.size.x, item.text->overflow);
      canvas.DrawText(lines, min, item.size, pixels, HorizontalOf(item.text->alignment),
                      VerticalOf(item.text->alignment));
    }
  }
  // Whatever is drawn next, such as the overlay in DrawViews, must not inherit the last item's
  // clip.
  canvas.ClearClip();
}

CameraProjection SceneDrawer::PrepareCamera(Device& device, glm::ivec2 size, bool& hasCamera) {
  // The size is stored before the camera is asked for its projection. With no camera, the result
  // is a default projection that carries only the viewport size.
  Camera::ViewportSize(device) = glm::vec2(size);
  Camera* camera = Camera::Main(device);
  hasCamera = camera != nullptr;
  CameraProjection projection;
  projection.viewportSize = glm::vec2(size);
  if (camera) projection = camera->Projection();

  CameraProjection& drawn = Camera::DrawnProjection(device);
  // World canvases read this stored copy through a pointer, so overwriting it on each call keeps
  // them current without installing their function again.
  drawn = projection;
  device.FindComponents(canvases_);
  for (Canvas* c : canvases_) {
    // Skips screen-space canvases and those that already have a function; without a camera nothing
    // is installed.
    if (c->isScreenSpace() || !camera || c->worldToScreen) continue;
    // The projection lives with the device, as the canvas does.
    const CameraProjection* shared = &drawn;
    c->worldToScreen = [shared](const glm::vec3& p) { return shared->WorldToScreenPoint(p); };
  }
  return projection;
}

void SceneDrawer::SubmitLooks(Device& device) {
  device.FindComponents(looks_);
  for (Renderable* look : looks_) {
    if (!look->isActiveAndEnabled()) continue;
    // Read from right to left: scale, then offset, then the object's transform. The offset is
    // therefore not scaled by the look's size: size 2 with offset (0, 1, 0) lifts the centre by 1
    // local unit, not 2.
    const glm::mat4 world = look->transform().localToWorld() * glm::translate(glm::mat4(1.0f), look->offset) *
                            glm::scale(glm::mat4(1.0f), look->size);
    renderer_.Submit(MeshFor(look->shape), MaterialFor(*look), world);
  }
}

void SceneDrawer::SubmitEffects(Device& device) {
  device.FindComponents(effects_);
  for (ParticleSystem* fx : effects_) {
    if (!fx->isActiveAndEnabled()) continue;
    // The batch empties itself when drawn, so live particles are handed over again for each view.
    for (const auto& p : fx->particles()) renderer_.Particles().Add(p.position, p.size, p.color);
  }
}

// Must run before BeginViews, which draws the shared shadows. SubmitLooks later submits the same
// looks again for each view's own drawing.
void SceneDrawer::SubmitCasters(Device& device) {
  // What moves casts anew each frame; what never moves is handed over only when that
  // set changed (a building's look switched, a scene loaded), to be kept.
  device.FindComponents(looks_);
  StaticCasters now;
  for (Renderable* look : looks_) {
    if (!look->isActiveAndEnabled() || !look->castShadows) continue;
    const glm::mat4 world = look->transform().localToWorld() * glm::translate(glm::mat4(1.0f), look->offset) *
                            glm::scale(glm::mat4(1.0f), look->size);
    if (!look->isStatic) {
      renderer_.Submit(MeshFor(look->shape), MaterialFor(*look), world);
      continue;
    }
    ++now.count;
    // The static set is summed up as a count plus a sum of positions and matrix diagonals. An
    // unrotated, unscaled caster at (2, 0, 0) adds (3, 1, 1); at (5, 0, 0) it adds (6, 1, 1), and
    // the comparison below sees the change.
    now.placeSum += glm::vec3(world[3]) + glm::vec3(world[0][0], world[1][1], world[2][2]);
  }
  if (now == keptStatic_) return;
  keptStatic_ = now;
  // An empty set has nothing to submit in place of the kept shadows, so the renderer must be told
  // to drop them.
  if (now.count == 0) {
    renderer_.ForgetStaticShadows();
    return;
  }
  // A second pass is needed because only the complete summary tells whether the static casters
  // have to be submitted.
  for (Renderable* look : looks_) {
    if (!look->isActiveAndEnabled() || !look->castShadows || !look->isStatic) continue;
    const glm::mat4 world = look->transform().localToWorld() * glm::translate(glm::mat4(1.0f), look->offset) *
                            glm::scale(glm::mat4(1.0f), look->size);
    renderer_.SubmitStatic(MeshFor(look->shape), MaterialFor(*look), world);
  }
}

bool SceneDrawer::Draw(Device& device, glm::ivec2 viewport) {
  Device::Scope scope(device);
  bool hasCamera = false;
  const CameraProjection projection = PrepareCamera(device, viewport, hasCamera);
  // Without a camera the UI is still submitted and rendered; the caller learns of it from the
  // false result.
  if (hasCamera) {
    SubmitLooks(device);
    SubmitEffects(device);
  }
  SubmitUi(device);
  renderer_.Render(projection, viewport);
  return hasCamera;
}

void SceneDrawer::DrawViews(std::span<const View> views, glm::ivec2 window, const glm::vec4& border,
                            const Overlay& overlay) {
  // viewCameras_ gets an entry for every view, so its indices match those of views. shadowCameras_
  // takes only views with a camera, which keeps default projections out of the light's fit.
  viewCameras_.clear();
  shadowCameras_.clear();
  bool castersSubmitted = false;
  for (const View& view : views) {
    Device::Scope scope(*view.device);
    bool hasCamera = false;
    viewCameras_.push_back(PrepareCamera(*view.device, view.rect.size, hasCamera));
    if (hasCamera) shadowCameras_.push_back(viewCameras_.back());
    // Every device holds a copy of the same world; the first one with a camera casts.
    if (hasCamera && !castersSubmitted) {
      SubmitCasters(*view.device);
      castersSubmitted = true;
    }
  }
  // Has to follow the loop that collects all cameras and casters, and precede the first
  // RenderView, since it clears the whole window.
  renderer_.BeginViews(shadowCameras_, window, border);
  // All views share one renderer, so each view is submitted and drawn before the next adds
  // anything; otherwise their particles would mix.
  for (std::size_t i = 0; i < views.size(); ++i) {
    Device& device = *views[i].device;
    Device::Scope scope(device);
    if (Camera::Main(device)) {
      SubmitLooks(device);
      SubmitEffects(device);
    }
    SubmitUi(device);
    // The overlay draws into the same canvas after the device's own UI and before RenderView puts
    // that canvas on screen.
    if (overlay) overlay(i, renderer_.Canvas());
    renderer_.RenderView(viewCameras_[i], views[i].rect);
  }
}

}  // namespace vq
