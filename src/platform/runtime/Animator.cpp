#include "platform/runtime/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Device.hpp"

namespace vq {

void Animator::AddState(std::string name, Clip clip) {
  if (current_.empty()) current_ = name;
  states_[std::move(name)] = std::move(clip);
}

void Animator::AddTriggerTransition(std::string from, std::string trigger, std::string to) {
  transitions_.push_back(Transition{std::move(from), std::move(to), std::move(trigger), true, true});
}

void Animator::AddBoolTransition(std::string from, std::string parameter, bool value, std::string to) {
  transitions_.push_back(Transition{std::move(from), std::move(to), std::move(parameter), false, value});
}

void Animator::SetTrigger(std::string_view name) {
  triggers_[std::string(name)] = true;
  if (fired_.size() >= kFiredKept) fired_.erase(fired_.begin());
  fired_.emplace_back(name);
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Enter(const std::string& state) {
  current_ = state;
  time_ = 0.0f;
  normalized_ = 0.0f;
}

void Animator::ApplyCurrent() {
  auto it = states_.find(current_);
  if (it != states_.end() && it->second.apply) it->second.apply(gameObject(), normalized_);
}

void Animator::Update() {
  for (const Transition& t : transitions_) {
    if (!t.from.empty() && t.from != current_) continue;
    if (t.isTrigger) {
      auto trig = triggers_.find(t.parameter);
      if (trig == triggers_.end() || !trig->second) continue;
      trig->second = false;  // a trigger is consumed by the transition it fires
    } else if (GetBool(t.parameter) != t.value || current_ == t.to) {
      continue;
    }
    Enter(t.to);
    break;
  }
  auto it = states_.find(current_);
  if (it == states_.end()) return;
  const Clip& clip = it->second;
  time_ += device().clock().deltaTime();
  const float length = std::max(clip.length, 1e-4f);
  if (clip.loop && time_ >= length) time_ = std::fmod(time_, length);  // stays precise over long runs
  normalized_ = clip.loop ? std::fmod(time_, length) / length : std::min(time_ / length, 1.0f);
  ApplyCurrent();
}

}  // namespace vq
