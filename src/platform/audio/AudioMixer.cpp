/*
 * Keeps a fixed table of mixer groups, each found by its name or by the parameter that sets its
 * level. SetFloat looks up the parameter, clamps the level in decibels and stores the matching
 * linear gain in an atomic, which GroupGain loads. This code only appends groups, so an index from
 * AddGroup or FindGroup stays valid for GroupName and GroupGain.
 */
#include "platform/audio/AudioMixer.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace vq {

AudioMixer::AudioMixer() {
  AddGroup("Music", "Music");
  AddGroup("Sounds", "Sounds");
}

AudioGroupId AudioMixer::AddGroup(std::string_view name, std::string_view parameter) {
  // Both lookups return the first match, so names and parameters must each be unique. A refusal
  // leaves the table unchanged.
  if (groupCount_ >= kMaxGroups || FindGroup(name) != kNoAudioGroup || FindParameter(parameter) >= 0) {
    spdlog::warn("audio mixer: cannot add group {} with parameter {}", name, parameter);
    return kNoAudioGroup;
  }
  Group& group = groups_[static_cast<std::size_t>(groupCount_)];
  group.name = name;
  group.parameter = parameter;
  group.decibels = 0.0f;
  group.gain.store(1.0f);
  return groupCount_++;
}

AudioGroupId AudioMixer::FindGroup(std::string_view name) const {
  for (int i = 0; i < groupCount_; ++i) {
    if (groups_[static_cast<std::size_t>(i)].name == name) return i;
  }
  return kNoAudioGroup;
}

int AudioMixer::FindParameter(std::string_view parameter) const {
  for (int i = 0; i < groupCount_; ++i) {
    if (groups_[static_cast<std::size_t>(i)].parameter == parameter) return i;
  }
  return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  const int index = FindParameter(parameter);
  if (index < 0) return false;
  // Clamping would not catch NaN, because every comparison with it is false.
  if (std::isnan(decibels)) {
    spdlog::warn("audio mixer: {} set to NaN, ignored", parameter);
    return false;
  }
  Group& group = groups_[static_cast<std::size_t>(index)];
  group.decibels = std::clamp(decibels, kSilentDecibels, kMaxDecibels);
  group.gain.store(DecibelsToGain(group.decibels));
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  const int index = FindParameter(parameter);
  if (index < 0) return false;
  decibels = groups_[static_cast<std::size_t>(index)].decibels;
  return true;
}

std::string_view AudioMixer::GroupName(AudioGroupId group) const {
  if (group < 0 || group >= groupCount_) return {};
  return groups_[static_cast<std::size_t>(group)].name;
}

float AudioMixer::GroupGain(AudioGroupId group) const {
  // An index outside the table reads as unity gain, not as silence.
  if (group < 0 || group >= groupCount_) return 1.0f;
  return groups_[static_cast<std::size_t>(group)].gain.load();
}

float AudioMixer::DecibelsToGain(float decibels) {
  if (std::isnan(decibels) || decibels <= kSilentDecibels) return 0.0f;
  // Twenty decibels are a factor of ten: 0 gives 1 and -20 gives 0.1.
  return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

}  // namespace vq
