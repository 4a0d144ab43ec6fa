#include "platform/audio/SoundSource.hpp"

#include "platform/audio/DeviceAudio.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

void SoundSource::Awake() {
  source_ = std::make_unique<AudioSource>(DeviceAudio::Of(device()).engine());
  if (playOnAwake) Play();
}

void SoundSource::OnDestroy() {
  if (waitingOn_) waitingOn_->Forget(*this);
  source_.reset();
}

bool SoundSource::Prepare() {
  if (!source_) return false;
  auto named = DeviceAudio::Of(device()).Clip(clip);
  if (!named) return false;
  source_->SetClip(std::move(named));
  source_->SetVolume(volume);
  source_->SetLoop(loop);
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
  if (waitingOn_) waitingOn_->Forget(*this);
  if (source_) source_->Stop();
}

bool SoundSource::isPlaying() const { return source_ && source_->IsPlaying(); }

void SoundSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!source_) return;
  if (auto named = DeviceAudio::Of(device()).Clip(clipName)) source_->PlayOneShot(std::move(named), volumeScale);
}

}  // namespace vq
