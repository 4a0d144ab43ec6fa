#pragma once
// Mixer groups that sources route to, each with an exposed volume parameter in
// decibels (0 = full level, -80 or below = silent). A new mixer has the game's two
// groups, "Music" and "Sounds", exposed under the same names. Gains are atomics, so
// the audio thread reads them while the game sets them.
#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace vq {

using AudioGroupId = int;
inline constexpr AudioGroupId kNoAudioGroup = -1;  // straight to the output at full level

class AudioMixer {
 public:
  static constexpr float kSilentDecibels = -80.0f;
  static constexpr float kMaxDecibels = 20.0f;
  static constexpr int kMaxGroups = 16;

  AudioMixer();

  // A group whose volume is exposed as `parameter`; kNoAudioGroup when full or
  // when the name or parameter is already taken.
  AudioGroupId AddGroup(std::string_view name, std::string_view parameter);
  AudioGroupId FindGroup(std::string_view name) const;
  // The group's name; empty for an unknown id.
  std::string_view GroupName(AudioGroupId group) const;

  // False (and no change) for an unknown parameter or a value that is not a number.
  // Values are clamped to -80..+20 dB.
  bool SetFloat(std::string_view parameter, float decibels);
  bool GetFloat(std::string_view parameter, float& decibels) const;

  // Linear gain of the group (1 for kNoAudioGroup or an unknown id).
  float GroupGain(AudioGroupId group) const;

  // 0 dB = 1, -6 dB ≈ 0.5, -80 dB or below = 0.
  static float DecibelsToGain(float decibels);

 private:
  struct Group {
    std::string name;
    std::string parameter;
    float decibels = 0.0f;
    std::atomic<float> gain{1.0f};
  };
  int FindParameter(std::string_view parameter) const;

  std::array<Group, kMaxGroups> groups_;
  int groupCount_ = 0;
};

}  // namespace vq
