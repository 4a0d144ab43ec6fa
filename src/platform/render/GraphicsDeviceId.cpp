/*
 * Derives a stable positive number from the vendor and renderer strings of the current OpenGL
 * context.
 */
#include "platform/render/GraphicsDeviceId.hpp"

#include <epoxy/gl.h>

#include <cstdint>

namespace vq {

namespace {
std::string_view GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  // glGetString returns null on an error, and a string_view must not be built from null.
  return text ? std::string_view(text) : std::string_view();
}
}  // namespace

int GraphicsDeviceIdentifier(std::string_view vendor, std::string_view renderer) {
  // 32-bit FNV-1a over "vendor\nrenderer", kept positive and away from 0.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](std::string_view text) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 16777619u;
    }
  };
  mix(vendor);
  // The separator keeps the pairs ab, c and a, bc from hashing alike.
  mix("\n");
  mix(renderer);
  const auto id = static_cast<int>(hash & 0x7fffffffu);
  return id == 0 ? 1 : id;
}

int CurrentGraphicsDeviceIdentifier() { return GraphicsDeviceIdentifier(GlString(GL_VENDOR), GlString(GL_RENDERER)); }

}  // namespace vq
