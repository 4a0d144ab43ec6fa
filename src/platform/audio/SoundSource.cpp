/*
 * Plays a named clip through an AudioSource that exists from Awake to OnDestroy; outside that span
 * the play calls do nothing. Play queues with DeviceAudio while the clip is being made, and
 * otherwise lets Prepare copy the current settings before it starts the source.
 */
#include "platform/audio/SoundSource.hpp"

#include "platform/audio/DeviceAudio.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Transform.hpp"

namespace vq {

void SoundSource::Awake() {
  source_ = std::make_unique<AudioSource>(DeviceAudio::Of(device()).engine());
  if (playOnAwake) Play();
}

void SoundSource::OnDestroy() {
  // The waiting list holds a raw pointer to this object, so it must be removed before the object
  // goes.
  if (waitingOn_) waitingOn_->Forget(*this);
  source_.reset();
}

bool SoundSource::Prepare() {
  if (!source_) return false;
  DeviceAudio& audio = DeviceAudio::Of(device());
  auto named = audio.Clip(clip);
  if (!named) return false;
  source_->SetPitch(audio.VariedPitch(pitch, pitchJitter));
  source_->SetDistance(audio.DistanceToListener(transform().position()));
  source_->SetClip(std::move(named));
  source_->SetVolume(volume);
  source_->SetLoop(loop);
  // An unknown group only warns: the source keeps the group it had and still plays.
  if (!source_->SetGroup(group)) device().log().Warning("No mixer group \"{}\" for the sound \"{}\"", group, clip);
  return true;
}

void SoundSource::Play() {
  if (!source_) return;
  DeviceAudio& audio = DeviceAudio::Of(device());
  if (!audio.Ready(clip)) {
    audio.PlayWhenReady(*this);  // the device starts it once made
    return;
  }
  if (Prepare()) source_->Play();
}

void SoundSource::Stop() {
  // This cancels a queued start, which would otherwise begin after the stop.
  if (waitingOn_) waitingOn_->Forget(*this);
  if (source_) source_->Stop();
}

bool SoundSource::isPlaying() const { return source_ && source_->IsPlaying(); }

void SoundSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!source_) return;
  DeviceAudio& audio = DeviceAudio::Of(device());
  source_->SetPitch(audio.VariedPitch(pitch, pitchJitter));
  source_->SetDistance(audio.DistanceToListener(transform().position()));
  // One-shots are not queued: if the clip is still being made, this call waits for it.
  if (auto named = audio.Clip(clipName)) source_->PlayOneShot(std::move(named), volumeScale);
}

}  // namespace vq
