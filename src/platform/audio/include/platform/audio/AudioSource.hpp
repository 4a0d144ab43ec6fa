#pragma once
// A sound emitter: one clip, played, stopped and queried like a component's audio
// source. Settings changed while playing apply at once. Destroying the source stops
// its sound. PlayOneShot starts overlapping copies that IsPlaying() does not count.
#include <memory>
#include <string_view>

#include "platform/audio/AudioEngine.hpp"
#include "platform/runtime/MemoryPool.hpp"

namespace vq {

class AudioSource {
 public:
  VQ_POOLED_ALLOCATION  // one per sound component: each bullet has a few
      explicit AudioSource(AudioEngine& engine);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
  void SetVolume(float volume);
  void SetLoop(bool loop);
  void SetGroup(AudioGroupId group);
  // Routes to the mixer group of that name; false (group unchanged) when unknown.
  bool SetGroup(std::string_view groupName);
  AudioGroupId Group() const { return group_; }

  // Starts the clip from the beginning (restarting it if already playing).
  void Play();
  void Stop();
  bool IsPlaying() const;
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

 private:
  AudioEngine* engine_;
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  AudioGroupId group_ = kNoAudioGroup;
  VoiceId voice_;
};

}  // namespace vq
