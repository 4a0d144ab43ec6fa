/*
 * Checks sounds played by components on a simulated device, from the clip's name to the voice in
 * the engine. A SoundSource gets its clip from the device's DeviceAudio by name, and stepping the
 * device moves playback forward. Clips may also be made on a worker thread, in which case a source
 * waits and starts on a later step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
  // The expected length comes from the clip itself, so the test still holds if the horn is made
  // longer or shorter.
  const float length = DeviceAudio::Of(dev).Clip("WaveHorn")->LengthSeconds();
  sound.Play();
  EXPECT_TRUE(sound.isPlaying());
  int frames = 0;
  // The frame cap turns a sound that never ends into a failed check instead of a hang.
  while (sound.isPlaying() && frames < 1000) {
    dev.Step(1.0f / 60.0f);
    ++frames;
  }
  // Two frames of slack cover the rounding of the length to whole steps.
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
  // The voice is checked after one more step, which gives the device time to carry out the
  // destruction.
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
  // The clip name is now valid, so the second warning can come only from the group.
  sound.clip = "Hit";
  sound.group = "Choir";
  sound.Play();
  EXPECT_TRUE(dev.log().Contains(LogLevel::Warning, "No mixer group \"Choir\""));
}

// The music made on a worker thread: a source asked to play it meanwhile starts once it
// is made, with the very clip made at once elsewhere; one stopped or gone first never
// starts. A device that goes while its music is being made stops the worker.
TEST(SoundSource, MusicMadeInTheBackgroundStartsOnceMadeUnlessStoppedOrGone) {
  Device dev;
  Device::Scope scope(dev);
  DeviceAudio& audio = DeviceAudio::Of(dev);
  // Requested before any source plays, so that the sources below find the music still being made
  // or only just finished.
  audio.MakeInBackground("Music");
  auto music = [&](const char* name) -> SoundSource& {
    auto& sound = dev.CreateObject(name).AddComponent<SoundSource>();
    sound.clip = "Music";
    sound.group = "Music";
    sound.loop = true;
    return sound;
  };
  SoundSource& played = music("played");
  SoundSource& stopped = music("stopped");
  SoundSource& gone = music("gone");
  played.Play();
  stopped.Play();
  stopped.Stop();
  gone.Play();
  dev.Destroy(gone.gameObject());
  dev.Step(1.0f / 60.0f);
  // The worker runs in real time, not in device frames, so the test sleeps instead of stepping.
  // The limit of 20000 waits of at least 1 ms keeps a stuck worker from hanging the run.
  for (int i = 0; i < 20000 && !audio.Ready("Music"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(audio.Ready("Music"));
  // Being ready isn't enough: the waiting source starts during a device step.
  dev.Step(1.0f / 60.0f);
  EXPECT_TRUE(played.isPlaying());
  EXPECT_FALSE(stopped.isPlaying());
  // A count of one also covers the destroyed source, which can no longer be asked directly.
  EXPECT_EQ(audio.engine().PlayingCount(), 1);
  {
    Device elsewhere;
    // The second device makes its clip on demand, so equal samples show that the worker thread
    // doesn't change the result.
    EXPECT_EQ(audio.Clip("Music")->samples, DeviceAudio::Of(elsewhere).Clip("Music")->samples);
  }
  {
    // The device leaves at the end of this block with a source still waiting. Nothing is asserted,
    // as the check is that its destruction returns without a crash or a hang.
    Device leaving;
    Device::Scope leavingScope(leaving);
    DeviceAudio::Of(leaving).MakeInBackground("Music");
    auto& waits = leaving.CreateObject("waits").AddComponent<SoundSource>();
    waits.clip = "Music";
    waits.Play();
  }
}

}  // namespace
}  // namespace vq
