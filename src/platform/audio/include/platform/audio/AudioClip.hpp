#pragma once
// A sound held in memory: mono float PCM in -1..1 at its own sample rate.
#include <string>
#include <vector>

namespace vq {

struct AudioClip {
  std::string name;
  int sampleRate = 48000;
  std::vector<float> samples;

  float LengthSeconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

}  // namespace vq
