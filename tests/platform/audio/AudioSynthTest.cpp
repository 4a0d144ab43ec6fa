/*
 * Checks the generated sound clips as plain sample data, with no audio engine involved. Each
 * generator is called directly and its samples are scanned for length, loudness, range and, for
 * the two looping clips, a smooth join.
 */
#include "AudioSynth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace vq {
namespace {

// 24000 samples at 48000 per second last 0.5 s. A rate of zero must give a length of zero rather
// than a division by zero.
TEST(AudioClipTest, LengthIsSamplesOverRate) {
  AudioClip clip;
  clip.sampleRate = 48000;
  clip.samples.resize(24000);
  EXPECT_FLOAT_EQ(clip.LengthSeconds(), 0.5f);
  clip.sampleRate = 0;
  EXPECT_EQ(clip.LengthSeconds(), 0.0f);
}

// A new sound needs a row here with its exact clip name and its length in seconds, which is held
// to within a millisecond.
TEST(AudioSynthTest, EverySoundIsAudibleBoundedAndAsLongAsIntended) {
  const struct {
    std::string name;
    std::function<AudioClip()> make;
    float seconds;
  } cases[] = {{"Shot", AudioSynth::Shot, 0.18f},
               {"Hit", AudioSynth::Hit, 0.25f},
               {"Impact", AudioSynth::Impact, 0.09f},
               {"Bite", AudioSynth::Bite, 0.2f},
               {"EnemyDeath", AudioSynth::EnemyDeath, 0.45f},
               {"Hurt", AudioSynth::Hurt, 0.3f},
               {"Down", AudioSynth::Down, 1.1f},
               {"Revive", AudioSynth::Revive, 0.9f},
               {"WaveHorn", AudioSynth::WaveHorn, 1.6f},
               {"PickupChime", AudioSynth::PickupChime, 0.5f},
               {"PowerUp", AudioSynth::PowerUp, 0.45f},
               {"Reload", AudioSynth::Reload, 0.3f},
               {"Heal", AudioSynth::Heal, 0.7f},
               {"Explosion", AudioSynth::Explosion, 1.4f},
               {"EngineHum", AudioSynth::EngineHum, 1.0f},
               {"MusicLoop", AudioSynth::MusicLoop, 8.0f}};
  for (const auto& c : cases) {
    const AudioClip clip = c.make();
    EXPECT_EQ(clip.name, c.name);
    EXPECT_NEAR(clip.LengthSeconds(), c.seconds, 1e-3f) << c.name;
    float peak = 0.0f;
    // Summed in double because the long clips add up very many small squares, where a float would
    // lose precision.
    double energy = 0.0;
    for (float sample : clip.samples) {
      // Checked before the peak, since std::max(peak, NaN) keeps the old peak and would hide a bad
      // sample.
      ASSERT_TRUE(std::isfinite(sample)) << c.name;
      peak = std::max(peak, std::abs(sample));
      energy += static_cast<double>(sample) * sample;
    }
    EXPECT_LE(peak, 1.0f) << c.name;
    // This is the root mean square, a measure of average loudness, so a single loud spike in a
    // nearly silent clip doesn't pass as audible.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(clip.samples.size())), 0.02) << c.name << " is too quiet";
  }
}

// Looping clips must join without a click: the step from the last sample back to
// the first is no bigger than the steps inside the clip.
TEST(AudioSynthTest, LoopsJoinSmoothly) {
  for (const AudioClip& clip : {AudioSynth::EngineHum(), AudioSynth::MusicLoop()}) {
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) {
      largestStep = std::max(largestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
    }
    // The 1% slack allows for rounding: if the largest inner step is 0.05, the seam may be up to
    // 0.0505.
    EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), largestStep * 1.01f) << clip.name;
  }
}

// Any noise in a sound must come from a repeatable sequence, so that two calls match sample for
// sample.
TEST(AudioSynthTest, SameCallSameSamples) { EXPECT_EQ(AudioSynth::Shot().samples, AudioSynth::Shot().samples); }

}  // namespace
}  // namespace vq
