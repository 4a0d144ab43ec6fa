/*
 * Runs a state machine that poses an object through its states' clips. Setters only record
 * parameter values; Update later reads them, takes at most one transition, advances the clip's
 * time and hands the clip a normalized position. States and parameters are referred to by their
 * index in lists that only grow here, so an id stays good once given out.
 */
#include "platform/runtime/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Device.hpp"

namespace vq {

int Animator::Find(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::ParameterId(std::string_view name) {
  const int found = Find(name);
  if (found >= 0) return found;
  parameters_.push_back(Parameter{std::string(name)});
  return static_cast<int>(parameters_.size() - 1);
}

int Animator::StateId(std::string_view name) {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  states_.push_back(State{std::string(name), Clip{}});
  return static_cast<int>(states_.size() - 1);
}

void Animator::AddState(std::string name, Clip clip) {
  const int id = StateId(name);
  states_[static_cast<std::size_t>(id)].clip = std::move(clip);
  // The first state added becomes the starting one. A state that a transition merely names gets an
  // empty clip and starts nothing.
  if (current_ < 0) current_ = id;
}

void Animator::AddTriggerTransition(std::string from, std::string trigger, std::string to) {
  // An empty `from` is stored as -1, which Update matches against every current state.
  transitions_.push_back(Transition{from.empty() ? -1 : StateId(from), StateId(to), ParameterId(trigger), true, true});
}

void Animator::AddBoolTransition(std::string from, std::string parameter, bool value, std::string to) {
  transitions_.push_back(
      Transition{from.empty() ? -1 : StateId(from), StateId(to), ParameterId(parameter), false, value});
}

void Animator::SetTrigger(int id) {
  if (!Valid(id)) return;
  parameters_[static_cast<std::size_t>(id)].trigger = true;
  // Overwrites the oldest entry once the ring is full; firedCount_ keeps the running total.
  fired_[firedCount_ % kFiredKept] = id;
  ++firedCount_;
}

void Animator::SetBool(int id, bool value) {
  if (Valid(id)) parameters_[static_cast<std::size_t>(id)].boolean = value;
}

bool Animator::GetBool(int id) const { return Valid(id) && parameters_[static_cast<std::size_t>(id)].boolean; }

void Animator::SetFloat(int id, float value) {
  if (Valid(id)) parameters_[static_cast<std::size_t>(id)].real = value;
}

float Animator::GetFloat(int id) const { return Valid(id) ? parameters_[static_cast<std::size_t>(id)].real : 0.0f; }

std::vector<std::string> Animator::firedTriggers() const {
  std::vector<std::string> out;
  const std::size_t kept = std::min(firedCount_, kFiredKept);
  // Oldest first: with room for 8 and 10 fired, this reads firings 2 to 9.
  for (std::size_t i = firedCount_ - kept; i < firedCount_; ++i)
    out.push_back(parameters_[static_cast<std::size_t>(fired_[i % kFiredKept])].name);
  return out;
}

void Animator::Enter(int state) {
  current_ = state;
  time_ = 0.0f;
  normalized_ = 0.0f;
}

void Animator::ApplyCurrent() {
  if (current_ < 0) return;
  const Clip& clip = states_[static_cast<std::size_t>(current_)].clip;
  if (clip.apply) clip.apply(gameObject(), normalized_);
}

void Animator::Update() {
  // Transitions added earlier win. A trigger that no transition takes stays set for later updates.
  for (const Transition& t : transitions_) {
    if (t.from >= 0 && t.from != current_) continue;
    Parameter& p = parameters_[static_cast<std::size_t>(t.parameter)];
    if (t.isTrigger) {
      if (!p.trigger) continue;
      // Without the `current_ == t.to` test, a held bool would re-enter its state every update and
      // pin the time at zero.
      p.trigger = false;  // a trigger is consumed by the transition it fires
    } else if (p.boolean != t.value || current_ == t.to) {
      continue;
    }
    Enter(t.to);
    break;
  }
  if (current_ < 0) return;
  const Clip& clip = states_[static_cast<std::size_t>(current_)].clip;
  const Clock& clock = device().clock();
  time_ += clock.deltaTime();
  // The floor keeps a zero-length clip from dividing by zero.
  const float length = std::max(clip.length, 1e-4f);
  if (clip.loop && time_ >= length) time_ = std::fmod(time_, length);  // stays precise over long runs
  // At length 2, time 2.5 gives 0.25 looping, but 1 otherwise.
  normalized_ = clip.loop ? std::fmod(time_, length) / length : std::min(time_ / length, 1.0f);
  ApplyCurrent();
}

}  // namespace vq
