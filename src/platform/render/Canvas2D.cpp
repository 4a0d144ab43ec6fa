/*
 * Gathers flat shapes and text for a 2D overlay as triangles on the CPU, then sends them to OpenGL
 * in a single pass. The drawing calls turn their shapes into vertices in one shared list, and a
 * parallel list of batches records which run of vertices uses which font atlas and clip rectangle.
 * Coordinates are pixels with y growing upwards, and later calls cover earlier ones because
 * batches are drawn in call order without a depth test. Initialise has to succeed before Draw,
 * which uploads the list, draws each non-empty batch and empties both lists for the next frame.
 */
#include "platform/render/Canvas2D.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/constants.hpp>

namespace vq {
namespace {

// Maps canvas pixels to clip space with the origin at the bottom left: in an 800 by 600 viewport,
// (200, 150) becomes (-0.5, -0.5). The pixel position is also passed on unscaled, for the clip
// test in the fragment shader.
const char* kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColour;
out vec2 vPixel;
void main() {
    vUv = aUv;
    vColour = aColour;
    vPixel = aPosition;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Only the texture's red channel is read, as coverage that scales the vertex alpha, so glyphs and
// plain shapes share one program. Clipping is done per fragment, so shapes need not be cut on the
// CPU; pixels exactly on the clip bounds are kept.
const char* kCanvasFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in vec2 vPixel;
uniform sampler2D uTexture;
uniform vec4 uClip;  // min x, min y, max x, max y in the canvas's pixels
out vec4 fragColour;
void main() {
    if (vPixel.x < uClip.x || vPixel.y < uClip.y || vPixel.x > uClip.z || vPixel.y > uClip.w) discard;
    fragColour = vec4(vColour.rgb, vColour.a * texture(uTexture, vUv).r);
}
)";

// Rotates a local offset counter-clockwise by the quad's angle.
struct QuadFrame {
  glm::vec2 centre;
  float cosine;
  float sine;
  // With a rotation of 90 degrees the cosine is 0 and the sine 1, so the local offset (10, 0)
  // lands 10 pixels above the centre.
  glm::vec2 ToScreen(const glm::vec2& local) const {
    return centre + glm::vec2(local.x * cosine - local.y * sine, local.x * sine + local.y * cosine);
  }
};

// The sine and cosine are worked out once here and reused for every corner of the quad.
QuadFrame FrameOf(const CanvasQuad& quad) {
  const float radians = glm::radians(quad.rotationDegrees);
  return {quad.centre, std::cos(radians), std::sin(radians)};
}

}  // namespace

// Needs the GL context to be current. The ids are tested because Initialise returns before
// creating them when the program fails to build.
Canvas2D::~Canvas2D() {
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
  if (whiteTexture_ != 0) glDeleteTextures(1, &whiteTexture_);
}

// A null font library is accepted: shapes still draw and DrawText does nothing. Returns false,
// with no buffers or textures created, when the shader fails to build.
bool Canvas2D::Initialise(FontLibrary* fonts) {
  fonts_ = fonts;
  if (!program_.Build("canvas", kCanvasVertex, kCanvasFragment)) return false;
  viewportUniform_ = program_.Uniform("uViewport");
  textureUniform_ = program_.Uniform("uTexture");
  clipUniform_ = program_.Uniform("uClip");
  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glEnableVertexAttribArray(0);
  // The attribute pointer records the buffer bound at this moment in the vertex array, so both
  // must be bound first. Indices 0, 1 and 2 match the layout locations in the vertex shader, and a
  // change to Vertex has to be mirrored in both places.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, colour)));
  glBindVertexArray(0);

  // One full-coverage texel: sampling it gives 1, so untextured shapes keep their own alpha and
  // need no separate shader.
  const std::uint8_t white = 255;
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter expects mipmaps, and this texture has a single level, so without
  // this setting it would be incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  vertices_.reserve(4096);
  batches_.reserve(64);
  return true;
}

// Has to run before the vertices it covers are appended, because a new batch takes the current
// list size as its first vertex. A null font stands for the white texture.
void Canvas2D::UseTexture(Font* font) {
  // Only the last batch is compared, so order is kept: shape, text, shape gives three batches,
  // while two shapes in a row under the same clip share one.
  if (batches_.empty() || batches_.back().font != font || batches_.back().clip != clip_)
    batches_.push_back({font, clip_, vertices_.size(), 0});
}

// Affects only what is added afterwards, since each batch stores its own copy of the clip.
void Canvas2D::SetClip(const glm::vec2& min, const glm::vec2& max) { clip_ = glm::vec4(min, max); }

void Canvas2D::ClearClip() { clip_ = kNoClip; }

// Either winding is fine, as Draw turns face culling off.
void Canvas2D::AddTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const glm::vec4& colour) {
  UseTexture(nullptr);
  const glm::vec2 uv{0.5f};
  vertices_.push_back({a, uv, colour});
  vertices_.push_back({b, uv, colour});
  vertices_.push_back({c, uv, colour});
  batches_.back().count += 3;
}

// The colours are interpolated across the triangle, which gives gradients such as the fade of
// DrawEdgeGlow.
void Canvas2D::AddShadedTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const glm::vec4& colourA,
                                 const glm::vec4& colourB, const glm::vec4& colourC) {
  UseTexture(nullptr);
  const glm::vec2 uv{0.5f};
  vertices_.push_back({a, uv, colourA});
  vertices_.push_back({b, uv, colourB});
  vertices_.push_back({c, uv, colourC});
  batches_.back().count += 3;
}

// Unlike the triangle helpers this does not choose a batch: the caller must have called UseTexture
// with the font first, or the quad is counted in whatever batch is last.
void Canvas2D::AddTexturedQuad(const glm::vec2& min, const glm::vec2& max, const glm::vec2& uvTopLeft,
                               const glm::vec2& uvBottomRight, const glm::vec4& colour) {
  // The atlas's v grows downwards while the canvas's y grows upwards, so the bottom corners take
  // the larger v.
  const Vertex bottomLeft{min, {uvTopLeft.x, uvBottomRight.y}, colour};
  const Vertex bottomRight{{max.x, min.y}, uvBottomRight, colour};
  const Vertex topRight{max, {uvBottomRight.x, uvTopLeft.y}, colour};
  const Vertex topLeft{{min.x, max.y}, uvTopLeft, colour};
  vertices_.insert(vertices_.end(), {bottomLeft, bottomRight, topRight, bottomLeft, topRight, topLeft});
  batches_.back().count += 6;
}

void Canvas2D::DrawQuad(const CanvasQuad& quad) {
  const float amount = std::clamp(quad.fillAmount, 0.0f, 1.0f);
  if (quad.colour.a <= 0.0f || amount <= 0.0f || quad.size.x <= 0.0f || quad.size.y <= 0.0f) return;
  // A full radial fill falls through to the plain rectangle below, which needs two triangles
  // instead of a fan.
  if (quad.fillMethod == FillMethod::Radial360 && amount < 1.0f) {
    AddRadialFill(quad);
    return;
  }
  glm::vec2 min = -quad.size * 0.5f;
  glm::vec2 max = quad.size * 0.5f;
  // The trim happens before rotation, so the bar shrinks along its own x axis. With a width of 200
  // and an amount of 0.25, filling from the right moves min.x from -100 to 50, leaving the last 50
  // pixels.
  if (quad.fillMethod == FillMethod::Horizontal) {
    if (quad.fillFromRight) {
      min.x = max.x - quad.size.x * amount;
    } else {
      max.x = min.x + quad.size.x * amount;
    }
  }
  const QuadFrame frame = FrameOf(quad);
  const glm::vec2 a = frame.ToScreen(min);
  const glm::vec2 b = frame.ToScreen({max.x, min.y});
  const glm::vec2 c = frame.ToScreen(max);
  const glm::vec2 d = frame.ToScreen({min.x, max.y});
  AddTriangle(a, b, c, quad.colour);
  AddTriangle(a, c, d, quad.colour);
}

void Canvas2D::AddRadialFill(const CanvasQuad& quad) {
  // A fan from the centre to the rectangle's edge over the swept angle. Between the
  // sweep's two ends the edge is straight except at corners, so those are the only
  // extra points needed.
  const glm::vec2 half = quad.size * 0.5f;
  const float sweep = glm::two_pi<float>() * std::clamp(quad.fillAmount, 0.0f, 1.0f);
  const float start = glm::radians(quad.radialStartDegrees);
  const float sign = quad.clockwise ? 1.0f : -1.0f;
  // The arguments are x then y because angles here run clockwise from straight up. For an 80 by 40
  // quad this is atan2(40, 20), about 63 degrees, and the other three corners follow by symmetry.
  const float cornerAngle = std::atan2(half.x, half.y);  // clockwise from the top
  const float corners[4] = {cornerAngle, glm::pi<float>() - cornerAngle, glm::pi<float>() + cornerAngle,
                            glm::two_pi<float>() - cornerAngle};
  // Room for both ends of the sweep and the four corners.
  float steps[6];
  int count = 0;
  steps[count++] = 0.0f;
  for (float corner : corners) {
    // Turns each corner into its distance from the start, measured in the sweep direction and
    // wrapped into one turn. With the start at 0 and a corner at 45 degrees, a clockwise sweep
    // meets it at 45 and a counter-clockwise one at 315.
    float t = std::fmod(sign * (corner - start), glm::two_pi<float>());
    if (t < 0.0f) t += glm::two_pi<float>();
    // Corners at or beyond the ends are dropped, as they would only add empty triangles. A square
    // filled clockwise by half from the top keeps 45 and 135, giving the steps 0, 45, 135, 180 and
    // so three triangles.
    if (t > 0.0f && t < sweep) steps[count++] = t;
  }
  steps[count++] = sweep;
  // At most six angles: an insertion sort (GCC 12's std::sort warns falsely here).
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && steps[j] < steps[j - 1]; --j) std::swap(steps[j], steps[j - 1]);

  const QuadFrame frame = FrameOf(quad);
  const auto edgePoint = [&](float t) {
    const float angle = start + sign * t;
    const glm::vec2 direction{std::sin(angle), std::cos(angle)};
    // The distance along the ray to the vertical sides, and below it to the horizontal ones; the
    // nearer is where the ray leaves the rectangle. A ray almost parallel to a side gets a huge
    // reach instead of a division by zero.
    const float reachX = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : 1e30f;
    const float reachY = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : 1e30f;
    return frame.ToScreen(direction * std::min(reachX, reachY));
  };
  for (int i = 0; i + 1 < count; ++i) {
    AddTriangle(quad.centre, edgePoint(steps[i]), edgePoint(steps[i + 1]), quad.colour);
  }
}

void Canvas2D::DrawRect(const glm::vec2& min, const glm::vec2& size, const glm::vec4& colour) {
  CanvasQuad quad;
  quad.centre = min + size * 0.5f;
  quad.size = size;
  quad.colour = colour;
  DrawQuad(quad);
}

void Canvas2D::DrawCircle(const glm::vec2& centre, float radius, const glm::vec4& colour, int segments) {
  if (radius <= 0.0f || colour.a <= 0.0f) return;
  // At least eight segments, which also keeps zero or negative counts out of the division below.
  segments = std::max(segments, 8);
  glm::vec2 previous = centre + glm::vec2(radius, 0.0f);
  for (int i = 1; i <= segments; ++i) {
    const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec2 next = centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
    AddTriangle(centre, previous, next, colour);
    previous = next;
  }
}

void Canvas2D::DrawArrow(const glm::vec2& centre, const glm::vec2& size, float rotationDegrees,
                         const glm::vec4& colour) {
  if (size.x <= 0.0f || size.y <= 0.0f || colour.a <= 0.0f) return;
  const float radians = glm::radians(rotationDegrees);
  // Rotation is counter-clockwise: 0 points up, and 90 gives (-1, 0), pointing left.
  const glm::vec2 up{-std::sin(radians), std::cos(radians)};
  const glm::vec2 right{up.y, -up.x};
  const auto at = [&](float x, float y) { return centre + right * x + up * y; };
  // In the box's own units: the head takes the top half, the shaft a third of the width.
  const auto arrow = [&](float grow, const glm::vec4& c) {
    const float w = 0.5f * size.x + grow;
    const float top = 0.5f * size.y + grow;
    const float bottom = -0.5f * size.y - grow;
    const float neck = 0.0f - 0.5f * grow;
    const float shaft = size.x / 6.0f + grow;
    AddTriangle(at(0.0f, top), at(-w, neck), at(w, neck), c);
    AddTriangle(at(-shaft, neck), at(shaft, neck), at(shaft, bottom), c);
    AddTriangle(at(-shaft, neck), at(shaft, bottom), at(-shaft, bottom), c);
  };
  // The dark rim is the same arrow grown outwards and drawn first, so the coloured one covers all
  // but its border. It is 8 percent of the width but at least 1.5 pixels: 24 wide gives 1.92, 10
  // wide gives 1.5.
  const float rim = std::max(1.5f, 0.08f * size.x);
  arrow(rim, glm::vec4(0.08f, 0.09f, 0.10f, 0.6f * colour.a));
  arrow(0.0f, colour);
}

void Canvas2D::DrawRing(const glm::vec2& centre, float outerRadius, float innerRadius, const glm::vec4& colour,
                        int segments) {
  if (outerRadius <= 0.0f || colour.a <= 0.0f) return;
  // The clamp needs a positive outer radius, which the early return guarantees. An inner radius of
  // 0 gives a full disc.
  innerRadius = std::clamp(innerRadius, 0.0f, outerRadius);
  segments = std::max(segments, 8);
  for (int i = 0; i < segments; ++i) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    // Computed by the same formula as the next segment's a0, so neighbouring segments share their
    // edge exactly and leave no gap.
    const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(segments);
    const glm::vec2 d0{std::cos(a0), std::sin(a0)};
    const glm::vec2 d1{std::cos(a1), std::sin(a1)};
    AddTriangle(centre + d0 * innerRadius, centre + d0 * outerRadius, centre + d1 * outerRadius, colour);
    AddTriangle(centre + d0 * innerRadius, centre + d1 * outerRadius, centre + d1 * innerRadius, colour);
  }
}

void Canvas2D::DrawArc(const glm::vec2& centre, float outerRadius, float innerRadius, float startDegrees,
                       float sweepDegrees, const glm::vec4& colour, int segments) {
  if (outerRadius <= 0.0f || colour.a <= 0.0f || sweepDegrees == 0.0f) return;
  innerRadius = std::clamp(innerRadius, 0.0f, outerRadius);
  // The segment count is for a full turn and scales with the sweep: 90 degrees at 40 segments
  // takes 10 steps. The absolute value lets a negative sweep run counter-clockwise.
  const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweepDegrees) / 360.0f * std::max(segments, 8))));
  // Clockwise from straight up: (sin a, cos a) on a screen whose y grows upwards.
  auto direction = [&](int i) {
    const float a = glm::radians(startDegrees + sweepDegrees * static_cast<float>(i) / static_cast<float>(steps));
    return glm::vec2(std::sin(a), std::cos(a));
  };
  for (int i = 0; i < steps; ++i) {
    const glm::vec2 d0 = direction(i), d1 = direction(i + 1);
    AddTriangle(centre + d0 * innerRadius, centre + d0 * outerRadius, centre + d1 * outerRadius, colour);
    if (innerRadius > 0.0f)
      AddTriangle(centre + d0 * innerRadius, centre + d1 * outerRadius, centre + d1 * innerRadius, colour);
  }
}

void Canvas2D::DrawWifi(const glm::vec2& centre, float size, const glm::vec4& colour) {
  // In halves of the square: the dot low in the middle, the arcs spreading up from it.
  // A soft shadow under it, so it shows on any ground.
  const float half = 0.5f * size;
  const float thickness = 0.2f * half;
  const glm::vec2 shadow = glm::vec2(0.06f, -0.06f) * half;
  const glm::vec4 shade{0.0f, 0.0f, 0.0f, 0.6f * colour.a};
  // The whole shadow is drawn before the coloured pass, so no part of it falls on top of the icon.
  for (const auto& [offset, tint] : {std::pair{shadow, shade}, std::pair{glm::vec2(0.0f), colour}}) {
    // For a size of 100 the dot sits 27.5 below the centre and the arcs have radii 27.5, 47.5 and
    // 67.5, so the outermost peaks 40 above the centre.
    const glm::vec2 base = centre + offset - glm::vec2(0.0f, 0.55f * half);
    DrawCircle(base, 0.15f * half, tint, 16);
    for (float radius : {0.55f * half, 0.95f * half, 1.35f * half})
      DrawArc(base, radius, radius - thickness, -45.0f, 90.0f, tint, 40);
  }
}

void Canvas2D::DrawEdgeGlow(const glm::vec2& min, const glm::vec2& size, float depth, const glm::vec4& colour) {
  if (colour.a <= 0.0f || size.x <= 0.0f || size.y <= 0.0f || depth <= 0.0f) return;
  // Stops the inner corners from crossing: on a 200 by 100 rectangle a depth of 80 becomes 50.
  depth = std::min(depth, 0.5f * std::min(size.x, size.y));
  // Keeps the glow's own colour at zero alpha; fading to transparent black would darken the
  // gradient on its way in.
  const glm::vec4 clear{glm::vec3(colour), 0.0f};
  const glm::vec2 max = min + size;
  // The outer corners, then the inner ones, counter-clockwise from the lower left.
  const glm::vec2 outer[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const glm::vec2 inner[4] = {min + depth, {max.x - depth, min.y + depth}, max - depth, {min.x + depth, max.y - depth}};
  // Each side is a trapezoid between outer and inner corners, split into two triangles; the area
  // inside the inner corners gets nothing.
  for (int edge = 0; edge < 4; ++edge) {
    const int next = (edge + 1) % 4;
    AddShadedTriangle(outer[edge], outer[next], inner[next], colour, colour, clear);
    AddShadedTriangle(outer[edge], inner[next], inner[edge], colour, clear, clear);
  }
}

void Canvas2D::DrawText(std::span<const TextRun> runs, const glm::vec2& rectMin, const glm::vec2& rectSize,
                        int fontSize, TextAlign align, TextVerticalAlign verticalAlign) {
  Font* font = fonts_ != nullptr ? fonts_->Get(fontSize) : nullptr;
  if (font == nullptr) return;
  // All lines are measured first because centring and right alignment need a line's width before
  // its first glyph is placed.
  font->MeasureLines(runs, lineWidths_);
  if (lineWidths_.empty()) return;
  const float lineHeight = static_cast<float>(font->LineHeight());
  // The last line counts only the font's height, not its line spacing: three lines with a spacing
  // of 20 and a height of 18 make 58. Centred in a rectangle 100 high starting at 0, the top is
  // then at 79.
  const float blockHeight =
      lineHeight * static_cast<float>(lineWidths_.size() - 1) + static_cast<float>(font->Height());
  float top = rectMin.y + rectSize.y;
  if (verticalAlign == TextVerticalAlign::Middle) top = rectMin.y + (rectSize.y + blockHeight) * 0.5f;
  if (verticalAlign == TextVerticalAlign::Bottom) top = rectMin.y + blockHeight;

  const auto lineStart = [&](std::size_t line) {
    const float width = lineWidths_[line];
    float x = rectMin.x;
    if (align == TextAlign::Centre) x = rectMin.x + (rectSize.x - width) * 0.5f;
    if (align == TextAlign::Right) x = rectMin.x + rectSize.x - width;
    // Starting on a whole pixel helps glyph texels line up with screen pixels and stay sharp.
    return std::round(x);
  };
  const glm::vec2 atlasSize = glm::vec2(font->AtlasSize());
  std::size_t line = 0;
  float penX = lineStart(0);
  float lineTop = std::round(top);
  // Zero means no previous character. It lives outside the run loop, so kerning also applies
  // between the last character of one run and the first of the next.
  std::uint32_t previous = 0;
  UseTexture(font);
  for (const TextRun& run : runs) {
    std::size_t index = 0;
    while (index < run.text.size()) {
      const std::uint32_t codepoint = NextCodepoint(run.text, index);
      if (codepoint == '\n') {
        ++line;
        // The clamp keeps the index inside the measured widths should the text hold more line
        // breaks than there are entries.
        penX = lineStart(std::min(line, lineWidths_.size() - 1));
        lineTop -= lineHeight;
        previous = 0;
        continue;
      }
      penX += static_cast<float>(font->Kerning(previous, codepoint));
      const Glyph& glyph = font->GetGlyph(codepoint);
      // Glyphs without a bitmap and fully transparent runs add no vertices but still advance the
      // pen, so the text after them keeps its place.
      if (glyph.size.x > 0 && run.colour.a > 0.0f) {
        const glm::vec2 size = glm::vec2(glyph.size);
        const glm::vec2 uvTopLeft = glm::vec2(glyph.atlasPosition) / atlasSize;
        const glm::vec2 uvBottomRight = (glm::vec2(glyph.atlasPosition) + size) / atlasSize;
        AddTexturedQuad({penX, lineTop - size.y}, {penX + size.x, lineTop}, uvTopLeft, uvBottomRight, run.colour);
      }
      penX += static_cast<float>(glyph.advance);
      previous = codepoint;
    }
  }
}

void Canvas2D::Draw(glm::ivec2 viewport, RenderStats& stats) {
  stats.canvasDrawCalls = 0;
  // Batches can exist without vertices, for example after text made only of spaces, so they are
  // cleared here too.
  if (vertices_.empty()) {
    batches_.clear();
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  if (vertices_.size() > capacity_) {
    // Counted in vertices and doubled so that a slowly growing canvas does not reallocate every
    // frame: 5000 vertices reserve 10000. The buffer keeps its name, so the vertex array's
    // pointers stay valid.
    capacity_ = std::max<std::size_t>(vertices_.size() * 2, 4096);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so the target's alpha builds up as coverage: 0.5 drawn over 0 gives
  // 0.5, where using the source alpha for both would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  // At least one pixel each way, since the vertex shader divides by the viewport and a minimised
  // window can report zero.
  program_.Set(viewportUniform_, glm::vec2(glm::max(viewport, glm::ivec2(1))));
  program_.Set(textureUniform_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vertexArray_);
  for (const Batch& batch : batches_) {
    if (batch.count == 0) continue;
    // The atlas is requested at draw time, after all text of the frame has been laid out and its
    // glyphs looked up.
    glBindTexture(GL_TEXTURE_2D, batch.font != nullptr ? batch.font->UploadAtlas() : whiteTexture_);
    program_.Set(clipUniform_, batch.clip);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
    ++stats.canvasDrawCalls;
  }
  glBindVertexArray(0);
  // Blending ends up off and depth testing on, whatever they were before the call.
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // Clearing keeps the vectors' capacity, so frames of similar size do not allocate again.
  vertices_.clear();
  batches_.clear();
  clip_ = kNoClip;
}

}  // namespace vq
