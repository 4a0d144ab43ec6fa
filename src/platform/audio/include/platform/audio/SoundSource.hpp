#pragma once
// A sound on a scene object: one of the device's named clips, played through the
// device's audio engine into a mixer group ("Sounds" or "Music"). It times itself the
// same with or without a sound card, and stops when its object goes. Each play may
// vary its pitch a little (so a sound heard often does not tire the ear), and counts
// as near or far by its object's distance to the device's listener (see DeviceAudio).
#include <memory>
#include <string>

#include "platform/audio/AudioSource.hpp"
#include "platform/runtime/Component.hpp"

namespace vq {

class DeviceAudio;

class SoundSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  std::string group = "Sounds";
  bool playOnAwake = false;
  float pitch = 1.0f;
  float pitchJitter = 0.0f;  // each play's pitch within this share either side of `pitch`

  // Plays the clip; one still being made starts once it is there.
  void Play();
  void Stop();
  bool isPlaying() const;
  // Plays another named clip over whatever this source is playing.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class DeviceAudio;
  bool Prepare();
  std::unique_ptr<AudioSource> source_;
  DeviceAudio* waitingOn_ = nullptr;  // set while its clip is being made
};

}  // namespace vq
