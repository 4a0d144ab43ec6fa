#include <gtest/gtest.h>

#include "platform/audio/DeviceAudio.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {
namespace {

TEST(SoundSource, PlaysANamedClipForItsLengthOnASilentDevice) {
  Device dev;
  Device::Scope scope(dev);
  auto& sound = dev.CreateObject("horn").AddComponent<SoundSource>();
  sound.clip = "WaveHorn";
  const float length = DeviceAudio::Of(dev).Clip("WaveHorn")->LengthSeconds();
  sound.Play();
  EXPECT_TRUE(sound.isPlaying());
  int frames = 0;
  while (sound.isPlaying() && frames < 1000) {
    dev.Step(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0f, length, 2.0f / 60.0f);
}

TEST(SoundSource, LoopsIntoItsGroupUntilItsObjectGoes) {
  Device dev;
  Device::Scope scope(dev);
  auto& obj = dev.CreateObject("music");
  auto& music = obj.AddComponent<SoundSource>();
  music.clip = "Music";
  music.group = "Music";
  music.loop = true;
  music.Play();
  for (int i = 0; i < 60 * 10; ++i) dev.Step(1.0f / 60.0f);  // longer than the 8 s clip
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(DeviceAudio::Of(dev).engine().PlayingCount(), 1);
  dev.Destroy(obj);
  dev.Step(1.0f / 60.0f);
  EXPECT_EQ(DeviceAudio::Of(dev).engine().PlayingCount(), 0);
}

TEST(SoundSource, AnUnknownClipOrGroupIsReportedAndPlaysNothing) {
  Device dev;
  Device::Scope scope(dev);
  auto& sound = dev.CreateObject("odd").AddComponent<SoundSource>();
  sound.clip = "Kazoo";
  sound.Play();
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_TRUE(dev.log().Contains(LogLevel::Warning, "No sound named \"Kazoo\""));
  sound.clip = "Hit";
  sound.group = "Choir";
  sound.Play();
  EXPECT_TRUE(dev.log().Contains(LogLevel::Warning, "No mixer group \"Choir\""));
}

}  // namespace
}  // namespace vq
