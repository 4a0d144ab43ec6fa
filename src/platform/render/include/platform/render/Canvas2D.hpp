#pragma once
// Screen-space drawing for the UI, in pixels with the origin at the bottom-left:
// coloured quads (rotated, with horizontal or radial fill), circles, rings, edge
// glows and coloured text. Calls are recorded in order and drawn on top of the 3D scene by
// Draw(); consecutive calls that use the same texture and clip share one draw call.
// A clip (SetClip, in the same pixels) keeps the calls after it inside a rectangle.
#include <span>
#include <vector>

#include "platform/render/FontLibrary.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/ShaderProgram.hpp"
#include "platform/render/TextRun.hpp"

namespace vq {

enum class FillMethod { None, Horizontal, Radial360 };

struct CanvasQuad {
  glm::vec2 centre{0.0f};
  glm::vec2 size{0.0f};
  float rotationDegrees = 0.0f;  // counter-clockwise on screen, about the centre
  glm::vec4 colour{1.0f};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;          // 0..1
  bool fillFromRight = false;       // horizontal: grow from the right edge instead of the left
  bool clockwise = true;            // radial: sweep direction
  float radialStartDegrees = 0.0f;  // radial: where the sweep starts, clockwise from the top
};

class Canvas2D {
 public:
  Canvas2D() = default;
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  bool Initialise(FontLibrary* fonts);

  void DrawQuad(const CanvasQuad& quad);
  void DrawRect(const glm::vec2& min, const glm::vec2& size, const glm::vec4& colour);
  void DrawCircle(const glm::vec2& centre, float radius, const glm::vec4& colour, int segments = 48);
  void DrawRing(const glm::vec2& centre, float outerRadius, float innerRadius, const glm::vec4& colour,
                int segments = 48);
  // A part of a ring: from `startDegrees` (clockwise from straight up) over
  // `sweepDegrees` (clockwise when positive). An inner radius of 0 makes it a pie slice.
  void DrawArc(const glm::vec2& centre, float outerRadius, float innerRadius, float startDegrees, float sweepDegrees,
               const glm::vec4& colour, int segments = 48);
  // The wireless symbol (three arcs over a dot, with a soft shadow) filling a square
  // of `size` pixels.
  void DrawWifi(const glm::vec2& centre, float size, const glm::vec4& colour);
  // An arrow filling a `size` box (its head a wide triangle, its shaft narrower) that
  // points along the box's up direction turned `rotationDegrees` counter-clockwise,
  // with a dark rim so it reads over light and dark ground alike.
  void DrawArrow(const glm::vec2& centre, const glm::vec2& size, float rotationDegrees, const glm::vec4& colour);
  // A glow along the inside of a rectangle's edges: `colour` at the edges, fading to
  // nothing `depth` pixels in (the middle stays clear).
  void DrawEdgeGlow(const glm::vec2& min, const glm::vec2& size, float depth, const glm::vec4& colour);
  // Lays the runs out inside the rectangle (a zero-size rectangle anchors at a point).
  void DrawText(std::span<const TextRun> runs, const glm::vec2& rectMin, const glm::vec2& rectSize, int fontSize,
                TextAlign align = TextAlign::Left, TextVerticalAlign verticalAlign = TextVerticalAlign::Top);

  // Calls from here on are drawn only inside [min, max] (pixels), until ClearClip.
  void SetClip(const glm::vec2& min, const glm::vec2& max);
  void ClearClip();

  // Draws and clears everything recorded since the last call.
  void Draw(glm::ivec2 viewport, RenderStats& stats);

 private:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 colour;
  };
  static constexpr glm::vec4 kNoClip{-1e9f, -1e9f, 1e9f, 1e9f};
  struct Batch {
    Font* font = nullptr;  // null: plain colour
    glm::vec4 clip = kNoClip;
    std::size_t first = 0;
    std::size_t count = 0;
  };

  void UseTexture(Font* font);
  void AddTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const glm::vec4& colour);
  // A triangle whose colour blends from corner to corner.
  void AddShadedTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const glm::vec4& colourA,
                         const glm::vec4& colourB, const glm::vec4& colourC);
  void AddTexturedQuad(const glm::vec2& min, const glm::vec2& max, const glm::vec2& uvTopLeft,
                       const glm::vec2& uvBottomRight, const glm::vec4& colour);
  void AddRadialFill(const CanvasQuad& quad);

  FontLibrary* fonts_ = nullptr;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<float> lineWidths_;
  ShaderProgram program_;
  unsigned vertexArray_ = 0;
  unsigned vertexBuffer_ = 0;
  std::size_t capacity_ = 0;
  unsigned whiteTexture_ = 0;
  int viewportUniform_ = -1;
  int textureUniform_ = -1;
  int clipUniform_ = -1;
  glm::vec4 clip_ = kNoClip;
};

}  // namespace vq
