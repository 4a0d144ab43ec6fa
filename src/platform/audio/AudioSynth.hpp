#pragma once
// The game's sounds, synthesised in code (no sound files): short effects, a looping
// engine hum and a short music loop. Deterministic: the same call gives the same
// samples. Peaks stay within -1..1.
#include <atomic>

#include "platform/audio/AudioClip.hpp"

namespace vq {

class AudioSynth {
 public:
  static constexpr int kSampleRate = 48000;

  static AudioClip Shot();         // sharp falling zap with a noise crack
  static AudioClip Hit();          // low thump with a short noise burst
  static AudioClip Impact();       // a bullet striking: a short, soft tick (heard often)
  static AudioClip Bite();         // an enemy's attack: two quick snapping chomps
  static AudioClip EnemyDeath();   // a wet pop falling away in pitch
  static AudioClip Hurt();         // the player's vehicle hit: a metallic clank and crunch
  static AudioClip Down();         // the player's vehicle down: a sinking power-down whine
  static AudioClip Revive();       // back up: a rising bell arpeggio with a shimmer
  static AudioClip WaveHorn();     // rising two-note horn announcing a wave
  static AudioClip PickupChime();  // two bright bell notes
  static AudioClip PowerUp();      // a quick rising arpeggio: a new weapon or power
  static AudioClip Reload();       // two metallic clicks: ammunition
  static AudioClip Heal();         // a soft rising glide with a shimmer
  static AudioClip Explosion();    // a deep boom under a long rumble of noise
  static AudioClip EngineHum();    // one second, loops seamlessly
  static AudioClip MusicLoop();    // eight seconds at 120 bpm, loops seamlessly
  // The same made on a worker thread: it gives up (with an unfinished clip) as soon
  // as `stop` is set.
  static AudioClip MusicLoopUnlessStopped(const std::atomic<bool>& stop);
};

}  // namespace vq
