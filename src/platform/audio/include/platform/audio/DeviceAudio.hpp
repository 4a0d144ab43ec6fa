#pragma once
// A device's sound: one AudioEngine and the game's synthesised clips by name
// ("Shot", "Hit", "Impact", "Bite", "EnemyDeath", "Hurt", "Down", "Revive",
// "WaveHorn", "PickupChime", "PowerUp", "Reload", "Heal", "Explosion", "EngineHum",
// "Music"). The engine starts silent; the windowed game opens the sound card with
// OpenOutput(), so headless devices and tests keep the same timing without making a
// sound. The engine follows unscaled time, so sounds run on through a pause. The
// listener is where the game hears from: sounds nearer it win a clip's voices.
//
// A clip is made when first asked for. The music takes tens of milliseconds to make,
// so a scene can have it made on a worker thread instead (MakeInBackground): a
// SoundSource that plays it meanwhile starts once it is there, in a later Update.
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/runtime/DeviceSystem.hpp"

namespace vq {

class Device;
class SoundSource;

class DeviceAudio : public DeviceSystem {
 public:
  explicit DeviceAudio(Device& device);
  ~DeviceAudio() override;
  DeviceAudio(const DeviceAudio&) = delete;
  DeviceAudio& operator=(const DeviceAudio&) = delete;

  static DeviceAudio& Of(Device& device);

  // Reopens the engine on the sound card; false (and still silent) when there is none.
  bool OpenOutput();
  AudioEngine& engine() { return *engine_; }
  AudioMixer& mixer() { return engine_->Mixer(); }

  // The named clip, or nullptr (with a warning) for a name the game does not have.
  // A clip still being made in the background is waited for.
  std::shared_ptr<const AudioClip> Clip(std::string_view name);
  // Starts making the music on a worker thread (other names are made at once);
  // a device that goes first stops the worker and waits for it.
  void MakeInBackground(std::string_view name);
  // Whether Clip(name) would give it without waiting.
  bool Ready(std::string_view name);
  // The source plays once its clip is ready (Play calls this), unless forgotten first
  // (Stop and its end do).
  void PlayWhenReady(SoundSource& source);
  void Forget(SoundSource& source);

  // Where the game hears from this frame (the game moves it with its camera).
  void SetListener(const glm::vec3& position) { listener_ = position; }
  // 0 until a listener is set.
  float DistanceToListener(const glm::vec3& position) const;
  // `pitch` varied by up to `jitter` of itself either way, from a generator of the
  // sound's own (the game's random draws are left alone).
  float VariedPitch(float pitch, float jitter);

  void Update(float deltaTime) override;

 private:
  Device& device_;
  std::unique_ptr<AudioEngine> engine_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
  std::optional<glm::vec3> listener_;
  std::uint32_t variation_ = 0x2545F491u;
  std::atomic<bool> stopMaking_{false};
  std::map<std::string, std::future<AudioClip>, std::less<>> making_;
  std::vector<SoundSource*> waiting_;
};

}  // namespace vq
