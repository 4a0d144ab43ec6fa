#pragma once
// A device's random source: seedable, the same sequence on every platform.
#include <cstdint>
#include <random>

namespace vq {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : engine_(seed) {}

  // Uniform integer from `minInclusive` to `maxExclusive`; returns `minInclusive`
  // when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float from `min` to `max` (both included).
  float Range(float min, float max);

 private:
  std::mt19937 engine_;
};

}  // namespace vq
