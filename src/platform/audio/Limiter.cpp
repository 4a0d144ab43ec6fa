/*
 * Holds stereo peaks to a ceiling with one gain for both channels, cut at once on a loud frame and
 * then eased back towards 1. The gain carries over between calls, so blocks join smoothly.
 */
#include "platform/audio/Limiter.hpp"

#include <algorithm>
#include <cmath>

namespace vq {

Limiter::Limiter(int sampleRate) { SetSampleRate(sampleRate); }

void Limiter::SetSampleRate(int sampleRate) {
  // After kReleaseSeconds about 63 percent of the gap to full gain is closed, whatever the sample
  // rate.
  release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(sampleRate, 1))));
}

void Limiter::Process(std::span<float> stereoFrames) {
  for (std::size_t i = 0; i + 1 < stereoFrames.size(); i += 2) {
    gain_ += (1.0f - gain_) * release_;
    const float peak = std::max(std::abs(stereoFrames[i]), std::abs(stereoFrames[i + 1]));
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    stereoFrames[i] *= gain_;
    stereoFrames[i + 1] *= gain_;
  }
}

}  // namespace vq
