#include "platform/audio/AudioSource.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "AudioTestClips.hpp"

namespace vq {
namespace {

using vqtest::ConstantClip;

// Each case runs on an engine without a device and on one opened on SDL's dummy
// driver: timing must not depend on whether sound comes out.
class AudioSourceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngineConfig config;
    config.openDevice = GetParam();
    engine = std::make_unique<AudioEngine>(config);
    if (GetParam()) {
      ASSERT_TRUE(engine->HasDevice()) << "SDL's dummy audio driver should always open";
    }
  }
  void Advance(float seconds, float step = 1.0f / 60.0f) {
    const long steps = std::lround(seconds / step);
    for (long i = 0; i < steps; ++i) engine->Update(step);
  }
  std::unique_ptr<AudioEngine> engine;
};

TEST_P(AudioSourceTest, PlaysForTheClipsLengthInGameTime) {
  const struct { float step; } steps[] = {{1.0f / 60.0f}, {1.0f / 30.0f}, {0.1f}};
  for (const auto& s : steps) {
    AudioSource source(*engine);
    source.SetClip(ConstantClip(0.5f));
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    Advance(0.4f, s.step);
    EXPECT_TRUE(source.IsPlaying()) << "step " << s.step;
    Advance(0.2f, s.step);
    EXPECT_FALSE(source.IsPlaying()) << "step " << s.step;
  }
}

TEST_P(AudioSourceTest, StopEndsAtOnceAndPlayRestartsTheClip) {
  AudioSource source(*engine);
  source.SetClip(ConstantClip(1.0f));
  source.Stop();  // not playing: harmless
  source.Play();
  Advance(0.5f);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(engine->PlayingCount(), 0);
  source.Play();
  Advance(0.9f);
  EXPECT_TRUE(source.IsPlaying()) << "a restart times the whole clip again";
  source.Play();  // playing: starts over
  Advance(0.9f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(engine->PlayingCount(), 1);
}

TEST_P(AudioSourceTest, LoopingPlaysUntilStoppedAndEndsThePassWhenLoopIsCleared) {
  AudioSource source(*engine);
  source.SetClip(ConstantClip(0.25f));
  source.SetLoop(true);
  source.Play();
  Advance(3.0f);
  EXPECT_TRUE(source.IsPlaying());
  source.SetLoop(false);
  Advance(0.26f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_P(AudioSourceTest, DestroyingASourceFreesItsVoiceAndOneShotsOverlap) {
  {
    AudioSource source(*engine);
    source.SetClip(ConstantClip(1.0f));
    source.Play();
    source.PlayOneShot(ConstantClip(0.2f));
    source.PlayOneShot(ConstantClip(0.2f));
    EXPECT_EQ(engine->PlayingCount(), 3);
    Advance(0.3f);
    EXPECT_EQ(engine->PlayingCount(), 1);
    EXPECT_TRUE(source.IsPlaying());
  }
  EXPECT_EQ(engine->PlayingCount(), 0);
}

TEST_P(AudioSourceTest, EmptyClipsAndFullVoiceTablesAreRefusedQuietly) {
  AudioSource none(*engine);
  none.Play();  // no clip
  EXPECT_FALSE(none.IsPlaying());
  none.SetClip(std::make_shared<AudioClip>());
  none.Play();  // empty clip
  EXPECT_FALSE(none.IsPlaying());

  std::vector<std::unique_ptr<AudioSource>> sources;
  for (int i = 0; i < AudioEngine::kMaxVoices + 3; ++i) {
    sources.push_back(std::make_unique<AudioSource>(*engine));
    sources.back()->SetClip(ConstantClip(1.0f));
    sources.back()->Play();
  }
  EXPECT_EQ(engine->PlayingCount(), AudioEngine::kMaxVoices);
  EXPECT_FALSE(sources.back()->IsPlaying());
  sources.front().reset();  // frees a voice for the next sound
  sources.back()->Play();
  EXPECT_TRUE(sources.back()->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDevice, AudioSourceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "DummyDevice" : "NoDevice";
                         });

// Mixing by hand on a device-less engine: volume, groups and mixer levels all scale
// what a source contributes.
TEST(AudioMixingTest, VolumeGroupAndMixerLevelsScaleTheOutput) {
  AudioEngineConfig config;
  config.openDevice = false;
  config.sampleRate = 1000;
  AudioEngine engine(config);
  const auto level = [&] {
    std::vector<float> frames(2 * 10, 0.0f);
    engine.Mix(frames);
    return frames[10];
  };
  AudioSource music(engine);
  music.SetClip(ConstantClip(10.0f, 0.5f));
  ASSERT_TRUE(music.SetGroup("Music"));
  EXPECT_FALSE(music.SetGroup("Voices"));
  EXPECT_EQ(music.Group(), engine.Mixer().FindGroup("Music"));
  music.Play();
  EXPECT_NEAR(level(), 0.5f, 1e-5f);
  music.SetVolume(0.5f);
  EXPECT_NEAR(level(), 0.25f, 1e-5f);
  ASSERT_TRUE(engine.Mixer().SetFloat("Sounds", AudioMixer::kSilentDecibels));
  EXPECT_NEAR(level(), 0.25f, 1e-5f) << "another group's level must not matter";
  ASSERT_TRUE(engine.Mixer().SetFloat("Music", -80.0f));
  EXPECT_EQ(level(), 0.0f);
  ASSERT_TRUE(engine.Mixer().SetFloat("Music", 0.0f));
  EXPECT_NEAR(level(), 0.25f, 1e-5f);
}

TEST(AudioMixingTest, ClipsAtAnotherRateArePlayedAtTheirOwnSpeed) {
  AudioEngineConfig config;
  config.openDevice = false;
  config.sampleRate = 1000;
  AudioEngine engine(config);
  auto ramp = std::make_shared<AudioClip>();
  ramp->sampleRate = 500;  // half the output rate: each sample lasts two output frames
  for (int i = 0; i < 10; ++i) ramp->samples.push_back(static_cast<float>(i) * 0.1f);
  engine.Start(ramp, 1.0f, false, kNoAudioGroup);
  std::vector<float> frames(2 * 8, 0.0f);
  engine.Mix(frames);
  EXPECT_NEAR(frames[2 * 4], 0.2f, 1e-5f);   // frame 4 = clip sample 2
  EXPECT_NEAR(frames[2 * 5], 0.25f, 1e-5f);  // halfway between samples 2 and 3
}

// A split screen's other seat heard through the window's engine, at the window's mixer
// levels: its own sounds join the window's; its music does not (the window plays its
// own), nor the world's sounds that the window's device plays too; and a removed feed
// is gone.
TEST(AudioMixingTest, AFeedAddsOnlyItsOwnSoundsUntilRemoved) {
  AudioEngineConfig config;
  config.openDevice = false;
  config.sampleRate = 1000;
  AudioEngine window(config);
  AudioEngine seat(config);
  auto clip = [](const char* name, float level) {
    auto made = std::make_shared<AudioClip>(*ConstantClip(10.0f, level));
    made->name = name;
    return made;
  };
  const AudioGroupId sounds = seat.Mixer().FindGroup("Sounds");
  window.Start(clip("Music", 0.1f), 1.0f, true, window.Mixer().FindGroup("Music"));
  seat.Start(clip("Music", 0.4f), 1.0f, true, seat.Mixer().FindGroup("Music"));
  // A blast both devices play, the window's a few frames after the seat's.
  seat.Start(clip("Explosion", 0.8f), 1.0f, true, sounds);
  seat.Update(0.05f);
  window.Start(clip("Explosion", 0.2f), 1.0f, true, sounds);
  seat.Update(0.5f);
  window.Update(0.5f);
  seat.Start(clip("Explosion", 1.6f), 1.0f, true, sounds);  // a later one the window does not play
  seat.Start(clip("Reload", 3.2f), 1.0f, true, sounds);     // the seat's own
  const auto level = [&] {
    std::vector<float> frames(2 * 10, 0.0f);
    window.Mix(frames);
    return frames[10];
  };
  EXPECT_NEAR(level(), 0.1f + 0.2f, 1e-5f);
  window.AddFeed(seat, "Music");
  EXPECT_NEAR(level(), 0.1f + 0.2f + 1.6f + 3.2f, 1e-4f) << "the seat's own sounds, not its music or its twin";
  ASSERT_TRUE(seat.Mixer().SetFloat("Sounds", AudioMixer::kSilentDecibels));
  EXPECT_NEAR(level(), 0.1f + 0.2f + 1.6f + 3.2f, 1e-4f) << "the window's mixer sets the levels, not the seat's";
  ASSERT_TRUE(window.Mixer().SetFloat("Sounds", AudioMixer::kSilentDecibels));
  EXPECT_NEAR(level(), 0.1f, 1e-5f) << "one mixer for the window: its sounds and the seat's";
  ASSERT_TRUE(window.Mixer().SetFloat("Sounds", 0.0f));
  window.RemoveFeed(seat);
  EXPECT_NEAR(level(), 0.1f + 0.2f, 1e-5f);
}

}  // namespace
}  // namespace vq
