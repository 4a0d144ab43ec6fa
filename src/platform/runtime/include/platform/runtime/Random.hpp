#pragma once
// A device's random source: seedable, the same sequence on every platform.
#include <cstdint>
#include <random>

namespace vq {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

  // Uniform integer from `minInclusive` to `maxExclusive`; returns `minInclusive`
  // when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float from `min` to `max` (both included).
  float Range(float min, float max);
  // Uniform float in 0..1.
  float Value();

 private:
  std::mt19937 engine_;
};

}  // namespace vq
