#pragma once
// Plays clips through SDL2 audio. Timing follows game time, not the device: the
// caller advances the engine with Update(dt) each frame, and a voice counts as
// playing for its clip's length (forever when looping) whether or not a device is
// open. Mixing into the device happens on SDL's audio thread only when one opened;
// with no device (no SDL audio, CI) everything runs silently with the same timing.
// The engine must outlive every AudioSource made on it.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioMixer.hpp"

namespace vq {

struct AudioEngineConfig {
  bool openDevice = true;  // false: always silent (tests, headless hosts)
  int sampleRate = 48000;
};

// A started sound; stale ids (finished, stopped or reused slots) read as not playing.
struct VoiceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 = none
  bool Valid() const { return generation != 0; }
};

class AudioEngine {
 public:
  static constexpr int kMaxVoices = 64;
  static constexpr AudioGroupId kNothingLeftOut = -2;
  static constexpr float kTwinSeconds = 0.15f;

  explicit AudioEngine(const AudioEngineConfig& config = {});
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  bool HasDevice() const { return device_ != 0; }
  // Opens the sound card later (an engine made silent); false when there is none.
  bool OpenDevice();
  AudioMixer& Mixer() { return mixer_; }
  const AudioMixer& Mixer() const { return mixer_; }

  // Advances every voice by dt seconds of game time; ends those past their clip.
  void Update(float deltaTime);

  // An invalid id when the clip is empty or every voice is busy (logged once).
  VoiceId Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, AudioGroupId group);
  void Stop(VoiceId voice);
  bool IsPlaying(VoiceId voice) const;
  void SetVolume(VoiceId voice, float volume);
  void SetLoop(VoiceId voice, bool loop);
  void SetGroup(VoiceId voice, AudioGroupId group);
  int PlayingCount() const;

  // Adds the next frames of every voice into interleaved stereo `frames` (as the
  // device callback does), then those of every feed. Exposed so a device-less engine
  // can be listened to in tests. Voices of group `leftOut` are skipped.
  void Mix(std::span<float> stereoFrames, AudioGroupId leftOut = kNothingLeftOut);

  // Another engine heard through this one (the other seats of a split screen share
  // the window's sound card), at this engine's mixer levels (its groups of the same
  // names: one mixer for the window), without its voices in the group named
  // `leftOutGroup` (their music: the window plays its own once) and without the
  // voices this engine plays too: the same clip (by name) within kTwinSeconds of
  // play, as every seat's device plays the world's sounds. The feed must be removed
  // before it is destroyed; feeds are not chained.
  void AddFeed(AudioEngine& feed, std::string_view leftOutGroup);
  void RemoveFeed(AudioEngine& feed);

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    std::uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    float volume = 1.0f;
    AudioGroupId group = kNoAudioGroup;
    float playedSeconds = 0.0f;  // game time
    double cursor = 0.0;         // device position in clip samples
  };
  // With `through`, the voices are heard through that engine: its levels, not its twins.
  void MixVoices(std::span<float> stereoFrames, AudioGroupId leftOut, const AudioEngine* through,
                 const std::array<AudioGroupId, AudioMixer::kMaxGroups>* groupThere);
  bool PlaysTwinOf(const Voice& other) const;  // with mutex_ held
  static void DeviceCallback(void* engine, std::uint8_t* stream, int length);
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;

  struct Feed {
    AudioEngine* engine = nullptr;
    AudioGroupId leftOut = kNothingLeftOut;
    std::array<AudioGroupId, AudioMixer::kMaxGroups> groupHere{};  // the feed's group -> this engine's
  };
  std::mutex feedsMutex_;  // taken before mutex_, never inside it
  std::vector<Feed> feeds_;
  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  AudioMixer mixer_;
  std::uint32_t nextGeneration_ = 1;
  std::uint32_t device_ = 0;
  bool audioSubsystem_ = false;
  int sampleRate_ = 48000;
  bool warnedFull_ = false;
};

}  // namespace vq
