#pragma once
#include <memory>

#include "platform/audio/AudioClip.hpp"

namespace vqtest {

// A constant-level clip of the given length: easy to time and to measure when mixed.
inline std::shared_ptr<const vq::AudioClip> ConstantClip(float seconds, float level = 0.5f, int sampleRate = 1000) {
  auto clip = std::make_shared<vq::AudioClip>();
  clip->name = "constant";
  clip->sampleRate = sampleRate;
  clip->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(sampleRate)), level);
  return clip;
}

}  // namespace vqtest
