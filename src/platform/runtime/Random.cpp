/*
 * Draws whole numbers and floats within a range from engine_, which each draw moves on for the
 * next.
 */
#include "platform/runtime/Random.hpp"

namespace vq {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps the draw uniform and independent of the library.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  // With a span of 10 the limit is 4294967290, and draws from there up are repeated.
  std::uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::Range(float min, float max) {
  const float t = static_cast<float>(engine_() >> 8) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * t;
}

}  // namespace vq
