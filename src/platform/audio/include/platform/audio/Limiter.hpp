#pragma once
// Keeps a stereo mix under a ceiling: wherever the mix would go over it, the gain
// drops at once to just what keeps it there, then eases back to 1 (the release), so
// loud moments are turned down smoothly instead of clipped. Below the ceiling, with
// the gain back at 1, the mix passes unchanged.
#include <span>

namespace vq {

class Limiter {
 public:
  static constexpr float kCeiling = 0.89f;  // about -1 dB of full scale
  static constexpr float kReleaseSeconds = 0.15f;

  explicit Limiter(int sampleRate = 48000);
  void SetSampleRate(int sampleRate);

  // Interleaved left and right samples, in place.
  void Process(std::span<float> stereoFrames);
  float gain() const { return gain_; }

 private:
  float gain_ = 1.0f;
  float release_ = 0.0f;  // share of the way back to 1 per frame
};

}  // namespace vq
