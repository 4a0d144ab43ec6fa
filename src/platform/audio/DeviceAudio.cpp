/*
 * Links a device's sound sources to one audio engine and caches clips by name. Clip synthesises a
 * sound on first request and shares it afterwards. Music can be made ahead on a worker, whose
 * future stays in making_ until Ready or Clip moves the result to clips_. Sources that ask for it
 * too early sit in waiting_, and Update starts them once it is done.
 */
#include "platform/audio/DeviceAudio.hpp"

#include <algorithm>
#include <chrono>

#include "AudioSynth.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

DeviceAudio::DeviceAudio(Device& device)
    : device_(device), engine_(std::make_unique<AudioEngine>(AudioEngineConfig{.openDevice = false})) {
  device_.AddSystem(*this);
}

DeviceAudio::~DeviceAudio() {
  device_.RemoveSystem(*this);
  // A source may outlive this object, and a stale pointer would make it call Forget on freed
  // memory.
  for (SoundSource* source : waiting_) source->waitingOn_ = nullptr;
  // This must come before the clear, or the wait there could last for the whole synthesis. The
  // worker reads the flag through this object, so it has to end before the members go.
  stopMaking_ = true;
  making_.clear();  // each future waits for its worker, which stops at once
}

DeviceAudio& DeviceAudio::Of(Device& device) { return device.Get<DeviceAudio>(); }

bool DeviceAudio::OpenOutput() {
  if (engine_->OpenDevice()) return true;
  device_.log().Info("No sound device: the game plays silently");
  return false;
}

void DeviceAudio::MakeInBackground(std::string_view name) {
  if (name != "Music" || clips_.count(name) || making_.count(name)) return;
  making_.emplace(std::string(name),
                  std::async(std::launch::async, [this] { return AudioSynth::MusicLoopUnlessStopped(stopMaking_); }));
}

bool DeviceAudio::Ready(std::string_view name) {
  auto it = making_.find(name);
  // True means only that no worker is busy with the name. It may not be cached yet, and Clip then
  // makes it on the spot.
  if (it == making_.end()) return true;
  if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  clips_.emplace(std::string(name), std::make_shared<const AudioClip>(it->second.get()));
  making_.erase(it);
  return true;
}

void DeviceAudio::PlayWhenReady(SoundSource& source) {
  if (source.waitingOn_ == this) return;
  // A source waits on one device at most, and waitingOn_ has to match the list that holds it.
  if (source.waitingOn_) source.waitingOn_->Forget(source);
  source.waitingOn_ = this;
  waiting_.push_back(&source);
}

void DeviceAudio::Forget(SoundSource& source) {
  std::erase(waiting_, &source);
  if (source.waitingOn_ == this) source.waitingOn_ = nullptr;
}

std::shared_ptr<const AudioClip> DeviceAudio::Clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (auto it = making_.find(name); it != making_.end()) {
    // This blocks until the worker finishes, rather than making the clip twice. Callers that must
    // not stall ask Ready first.
    auto shared = std::make_shared<const AudioClip>(it->second.get());
    making_.erase(it);
    clips_.emplace(std::string(name), shared);
    return shared;
  }
  AudioClip clip;
  if (name == "Shot")
    clip = AudioSynth::Shot();
  else if (name == "Hit")
    clip = AudioSynth::Hit();
  else if (name == "Impact")
    clip = AudioSynth::Impact();
  else if (name == "Bite")
    clip = AudioSynth::Bite();
  else if (name == "EnemyDeath")
    clip = AudioSynth::EnemyDeath();
  else if (name == "Hurt")
    clip = AudioSynth::Hurt();
  else if (name == "Down")
    clip = AudioSynth::Down();
  else if (name == "Revive")
    clip = AudioSynth::Revive();
  else if (name == "WaveHorn")
    clip = AudioSynth::WaveHorn();
  else if (name == "PickupChime")
    clip = AudioSynth::PickupChime();
  else if (name == "PowerUp")
    clip = AudioSynth::PowerUp();
  else if (name == "Reload")
    clip = AudioSynth::Reload();
  else if (name == "Heal")
    clip = AudioSynth::Heal();
  else if (name == "Explosion")
    clip = AudioSynth::Explosion();
  else if (name == "EngineHum")
    clip = AudioSynth::EngineHum();
  else if (name == "Music")
    clip = AudioSynth::MusicLoop();
  else {
    device_.log().Warning("No sound named \"{}\"", name);
    // Failures are not cached, so each request for an unknown name warns again.
    return nullptr;
  }
  auto shared = std::make_shared<const AudioClip>(std::move(clip));
  clips_.emplace(std::string(name), shared);
  return shared;
}

float DeviceAudio::DistanceToListener(const glm::vec3& position) const {
  return listener_ ? glm::length(position - *listener_) : 0.0f;
}

float DeviceAudio::VariedPitch(float pitch, float jitter) {
  // With no jitter the random state does not advance. A jitter of 0.1 on pitch 1 gives 0.9 to 1.1.
  if (jitter <= 0.0f) return pitch;
  variation_ ^= variation_ << 13;
  variation_ ^= variation_ >> 17;
  variation_ ^= variation_ << 5;
  const float unit = static_cast<float>(variation_ & 0xFFFFFF) / 8388607.5f - 1.0f;  // -1 .. 1
  return pitch * (1.0f + jitter * unit);
}

void DeviceAudio::Update(float) {
  if (!waiting_.empty()) {
    // Due sources are collected first because Forget erases from waiting_, which would break a
    // loop over it.
    std::vector<SoundSource*> due;
    for (SoundSource* source : waiting_)
      if (Ready(source->clip)) due.push_back(source);
    for (SoundSource* source : due) {
      // Leaving the list before playing keeps the next Update from starting the sound again.
      Forget(*source);
      source->Play();
    }
  }
  engine_->Update(device_.clock().unscaledDeltaTime());
}

}  // namespace vq
