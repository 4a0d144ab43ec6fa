/*
 * Holds play settings and the handle of the voice that Play last started. The setters here store a
 * value for the next start and also pass it to that voice.
 */
#include "platform/audio/AudioSource.hpp"

namespace vq {

AudioSource::AudioSource(AudioEngine& engine) : engine_(&engine) {}

AudioSource::~AudioSource() { Stop(); }

void AudioSource::SetVolume(float volume) {
  volume_ = volume < 0.0f ? 0.0f : volume;
  engine_->SetVolume(voice_, volume_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  engine_->SetLoop(voice_, loop_);
}

void AudioSource::SetGroup(AudioGroupId group) {
  group_ = group;
  engine_->SetGroup(voice_, group_);
}

bool AudioSource::SetGroup(std::string_view groupName) {
  const AudioGroupId group = engine_->Mixer().FindGroup(groupName);
  if (group == kNoAudioGroup) return false;
  SetGroup(group);
  return true;
}

void AudioSource::Play() {
  // Overwriting the handle without this would leave the old voice out of reach of Stop.
  engine_->Stop(voice_);
  voice_ = engine_->Start(clip_, volume_, loop_, group_, options_);
}

void AudioSource::Stop() {
  engine_->Stop(voice_);
  voice_ = {};
}

bool AudioSource::IsPlaying() const { return engine_->IsPlaying(voice_); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  // The new voice's handle is dropped, so one-shots can overlap and Stop does not end them.
  engine_->Start(std::move(clip), volume_ * volumeScale, false, group_, options_);
}

}  // namespace vq
