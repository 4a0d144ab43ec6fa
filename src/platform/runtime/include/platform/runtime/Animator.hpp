#pragma once
// A small animation state machine driven by named triggers, bools, ints and floats.
// States play clips: a length and a function that poses the object at a normalised
// time (0..1), built in code (fades, slides, scale pops). Transitions fire on a
// trigger or when a bool parameter takes a value; "" as the source means any state.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Component.hpp"

namespace vq {

class Animator : public Component {
 public:
  struct Clip {
    float length = 1.0f;  // seconds
    bool loop = false;
    std::function<void(GameObject&, float normalizedTime)> apply;
  };

  // The first state added is the entry state.
  void AddState(std::string name, Clip clip);
  void AddTriggerTransition(std::string from, std::string trigger, std::string to);
  void AddBoolTransition(std::string from, std::string parameter, bool value, std::string to);

  void SetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
  float GetFloat(std::string_view name) const;

  float normalizedTime() const { return normalized_; }
  bool IsInState(std::string_view name) const { return current_ == name; }
  // Names of the last triggers fired, in order (what tests and tools look at).
  static constexpr std::size_t kFiredKept = 64;
  const std::vector<std::string>& firedTriggers() const { return fired_; }

  void Update() override;

 private:
  struct Transition {
    std::string from, to, parameter;
    bool isTrigger;
    bool value;
  };
  void Enter(const std::string& state);
  void ApplyCurrent();

  std::map<std::string, Clip, std::less<>> states_;
  std::vector<Transition> transitions_;
  std::map<std::string, bool, std::less<>> triggers_, bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::vector<std::string> fired_;
  std::string current_;
  float time_ = 0.0f;
  float normalized_ = 0.0f;
};

}  // namespace vq
