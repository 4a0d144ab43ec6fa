#pragma once
// The match state's own heads-up pieces: the instant-kill indicator (an animator
// driven by the bools "InstantKill" and "Disappear", hidden when both are false) and
// the horn that sounds when a wave begins.
#include "platform/runtime/Ref.hpp"

namespace vq {
class Device;
class GameObject;
class SoundSource;
}  // namespace vq

namespace velquor {

struct WaveHudLayout {
  static constexpr float kIndicatorSize = 84.0f;
  static constexpr float kIndicatorTop = -140.0f;  // below the wave and enemy counters and their plate
  static constexpr float kIndicatorInset = -70.0f;
  static constexpr float kPulseSeconds = 0.8f;
  static constexpr float kBlinkSeconds = 0.3f;
  static constexpr float kHornVolume = 0.7f;
};

struct WaveHud {
  vq::Ref<vq::GameObject> instantKillIndicator;
  vq::Ref<vq::SoundSource> waveSound;
};

WaveHud BuildWaveHud(vq::Device& device);

}  // namespace velquor
