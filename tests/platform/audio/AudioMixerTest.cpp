/*
 * Checks how the mixer turns named decibel parameters into the linear gain of each group. Levels
 * are written and read by parameter name, while gains are looked up by the id that FindGroup or
 * AddGroup returns. Refused calls return false or kNoAudioGroup and leave earlier values alone.
 */
#include "platform/audio/AudioMixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vq {
namespace {

// Gain is 10^(dB/20), so -20 dB gives 10^-1 = 0.1, but at -80 dB and below it is cut to zero. The
// -79.9 case gives about 0.000101, just enough above the tolerance to show that the cut has not
// begun yet.
TEST(AudioMixerTest, DecibelsConvertToLinearGain) {
  const struct {
    float decibels;
    float gain;
  } cases[] = {{0.0f, 1.0f},    {-6.0206f, 0.5f}, {-20.0f, 0.1f},
               {-40.0f, 0.01f}, {6.0206f, 2.0f},  {-79.9f, std::pow(10.0f, -79.9f / 20.0f)},
               {-80.0f, 0.0f},  {-200.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(AudioMixer::DecibelsToGain(c.decibels), c.gain, 1e-4f) << c.decibels;
}

TEST(AudioMixerTest, ExposesMusicAndSoundsAtFullLevel) {
  const AudioMixer mixer;
  for (const char* name : {"Music", "Sounds"}) {
    // Starting from a value other than the expected 0 proves that GetFloat wrote the result.
    float decibels = -1.0f;
    ASSERT_TRUE(mixer.GetFloat(name, decibels)) << name;
    EXPECT_EQ(decibels, 0.0f);
    EXPECT_EQ(mixer.GroupGain(mixer.FindGroup(name)), 1.0f);
  }
}

TEST(AudioMixerTest, SetFloatChangesOnlyItsGroupAndReadsBack) {
  AudioMixer mixer;
  ASSERT_TRUE(mixer.SetFloat("Music", -80.0f));
  float decibels = 0.0f;
  ASSERT_TRUE(mixer.GetFloat("Music", decibels));
  EXPECT_EQ(decibels, -80.0f);
  EXPECT_EQ(mixer.GroupGain(mixer.FindGroup("Music")), 0.0f);
  EXPECT_EQ(mixer.GroupGain(mixer.FindGroup("Sounds")), 1.0f);
  ASSERT_TRUE(mixer.SetFloat("Music", -500.0f));  // clamped
  ASSERT_TRUE(mixer.GetFloat("Music", decibels));
  EXPECT_EQ(decibels, AudioMixer::kSilentDecibels);
}

TEST(AudioMixerTest, UnknownParametersAndNonNumbersAreRefusedWithoutChange) {
  AudioMixer mixer;
  // The odd starting value shows that a failed read leaves the caller's variable untouched.
  float decibels = 12.0f;
  EXPECT_FALSE(mixer.SetFloat("Master", -10.0f));
  EXPECT_FALSE(mixer.GetFloat("Master", decibels));
  EXPECT_EQ(decibels, 12.0f);
  EXPECT_FALSE(mixer.SetFloat("music", -10.0f)) << "names are case-sensitive";
  EXPECT_FALSE(mixer.SetFloat("Sounds", std::numeric_limits<float>::quiet_NaN()));
  ASSERT_TRUE(mixer.GetFloat("Sounds", decibels));
  EXPECT_EQ(decibels, 0.0f);
  // A sound with no group, or with an id that matches none, plays at full level instead of falling
  // silent.
  EXPECT_EQ(mixer.GroupGain(kNoAudioGroup), 1.0f);
  EXPECT_EQ(mixer.GroupGain(99), 1.0f);
}

TEST(AudioMixerTest, GroupsNeedUniqueNamesAndParameters) {
  AudioMixer mixer;
  // The group name and its parameter name are separate here, and SetFloat takes the parameter, not
  // the group.
  const AudioGroupId voices = mixer.AddGroup("Voices", "VoiceVolume");
  ASSERT_NE(voices, kNoAudioGroup);
  EXPECT_TRUE(mixer.SetFloat("VoiceVolume", -6.0206f));
  EXPECT_NEAR(mixer.GroupGain(voices), 0.5f, 1e-4f);
  EXPECT_EQ(mixer.AddGroup("Voices", "Other"), kNoAudioGroup);
  // The group name is new, but the parameter already belongs to the music group, and one parameter
  // can't drive two groups.
  EXPECT_EQ(mixer.AddGroup("Other", "Music"), kNoAudioGroup);
}

}  // namespace
}  // namespace vq
