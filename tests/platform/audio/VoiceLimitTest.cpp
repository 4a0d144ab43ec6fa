// A busy mix: a clip's voice limit keeps its nearest sounds, pitch changes a voice's
// speed and length, and the limiter keeps any number of voices under full scale while
// leaving a quiet mix as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AudioTestClips.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/audio/Limiter.hpp"

namespace vq {
namespace {

using vqtest::ConstantClip;

AudioEngine SilentEngine(int sampleRate = 1000) {
  AudioEngineConfig config;
  config.openDevice = false;
  config.sampleRate = sampleRate;
  return AudioEngine(config);
}

TEST(VoiceLimit, AtItsLimitAClipKeepsItsNearestSoundsAndTheNewestAmongEquals) {
  AudioEngine engine = SilentEngine();
  engine.SetVoiceLimit("constant", 2);
  const auto clip = ConstantClip(5.0f);
  auto at = [&](float distance) { return engine.Start(clip, 1.0f, false, kNoAudioGroup, {.distance = distance}); };
  const VoiceId five = at(5.0f);
  const VoiceId ten = at(10.0f);
  EXPECT_FALSE(at(20.0f).Valid()) << "farther than both: not heard";
  EXPECT_TRUE(engine.IsPlaying(ten));
  const VoiceId three = at(3.0f);
  EXPECT_TRUE(three.Valid());
  EXPECT_FALSE(engine.IsPlaying(ten)) << "the farthest gave its voice to the nearer one";
  EXPECT_TRUE(engine.IsPlaying(five));
  engine.Update(0.1f);
  const VoiceId fiveAgain = at(5.0f);
  EXPECT_TRUE(fiveAgain.Valid()) << "as near as the farthest: the newer one is heard";
  EXPECT_FALSE(engine.IsPlaying(five));
  EXPECT_TRUE(engine.IsPlaying(three));
  EXPECT_EQ(engine.PlayingCount("constant"), 2);

  // Other clips are not held to it, and lifting the limit frees the clip.
  auto other = std::make_shared<AudioClip>(*clip);
  other->name = "other";
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(engine.Start(other, 1.0f, false, kNoAudioGroup).Valid());
  engine.SetVoiceLimit("constant", 0);
  EXPECT_TRUE(at(50.0f).Valid());
  EXPECT_EQ(engine.PlayingCount("constant"), 3);
}

TEST(VoicePitch, APitchedVoicePlaysFasterAndEndsSooner) {
  AudioEngine engine = SilentEngine();
  auto ramp = std::make_shared<AudioClip>();
  ramp->name = "ramp";
  ramp->sampleRate = 1000;
  for (int i = 0; i < 1000; ++i) ramp->samples.push_back(static_cast<float>(i) * 0.001f);
  const VoiceId up = engine.Start(ramp, 1.0f, false, kNoAudioGroup, {.pitch = 2.0f});
  std::vector<float> frames(2 * 10, 0.0f);
  engine.Mix(frames);
  EXPECT_NEAR(frames[2 * 4], 0.008f, 1e-5f) << "frame 4 reads clip sample 8";
  engine.Update(0.45f);
  EXPECT_TRUE(engine.IsPlaying(up));
  engine.Update(0.1f);
  EXPECT_FALSE(engine.IsPlaying(up)) << "a one-second clip an octave up lasts half a second";
}

float Loudest(const std::vector<float>& frames) {
  float loudest = 0.0f;
  for (float sample : frames) loudest = std::max(loudest, std::abs(sample));
  return loudest;
}

TEST(Limiter, ManyLoudVoicesStayUnderFullScaleAndAQuietMixPassesUnchanged) {
  AudioEngine engine = SilentEngine(48000);
  const auto loud = ConstantClip(0.2f, 0.8f, 48000);
  for (int i = 0; i < 40; ++i) engine.Start(loud, 1.0f, false, kNoAudioGroup);  // 32 times full scale
  std::vector<float> frames(2 * 4800, 0.0f);
  engine.Render(frames);
  EXPECT_LE(Loudest(frames), Limiter::kCeiling + 1e-6f);
  EXPECT_GT(Loudest(frames), Limiter::kCeiling * 0.95f) << "turned down to the ceiling, not to silence";

  // Once the burst is over the gain comes back, and a quiet sound is left alone.
  engine.Update(1.0f);
  std::vector<float> gap(2 * 48000, 0.0f);
  engine.Render(gap);
  engine.Start(ConstantClip(0.5f, 0.3f, 48000), 1.0f, false, kNoAudioGroup);
  std::vector<float> quiet(2 * 2400, 0.0f);
  engine.Render(quiet);
  for (float sample : quiet) ASSERT_NEAR(sample, 0.3f, 1e-3f);
}

}  // namespace
}  // namespace vq
