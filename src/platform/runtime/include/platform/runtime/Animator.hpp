#pragma once
// A small animation state machine driven by named triggers, bools and floats.
// States play clips: a length and a function that poses the object at a normalised
// time (0..1), built in code (fades, slides, scale pops). Transitions fire on a
// trigger or when a bool parameter takes a value; "" as the source means any state.
//
// Parameters are named where the animator is built; code that sets one every frame
// resolves its number once with ParameterId and sets it by number (a name look-up
// each time costs a string comparison per parameter). Setting by name works too.
#include <array>
#include <functional>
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

  // The parameter's number on this animator, made on first mention (a trigger, a bool
  // and a float of one name share it; each keeps its own value).
  int ParameterId(std::string_view name);

  void SetTrigger(int id);
  void SetBool(int id, bool value);
  bool GetBool(int id) const;
  void SetFloat(int id, float value);
  float GetFloat(int id) const;

  void SetTrigger(std::string_view name) { SetTrigger(ParameterId(name)); }
  void SetBool(std::string_view name, bool value) { SetBool(ParameterId(name), value); }
  bool GetBool(std::string_view name) const { return GetBool(Find(name)); }
  void SetFloat(std::string_view name, float value) { SetFloat(ParameterId(name), value); }
  float GetFloat(std::string_view name) const { return GetFloat(Find(name)); }

  float normalizedTime() const { return normalized_; }
  bool IsInState(std::string_view name) const {
    return current_ >= 0 && states_[static_cast<std::size_t>(current_)].name == name;
  }
  // Names of the last triggers fired, oldest first (what tests and tools look at).
  static constexpr std::size_t kFiredKept = 64;
  std::vector<std::string> firedTriggers() const;

  void Update() override;

 private:
  struct Parameter {
    std::string name;
    bool trigger = false;
    bool boolean = false;
    float real = 0.0f;
  };
  struct State {
    std::string name;
    Clip clip;
  };
  struct Transition {
    int from;  // a state's number, or -1 for any state
    int to;
    int parameter;
    bool isTrigger;
    bool value;
  };
  int Find(std::string_view name) const;  // -1 when there is no such parameter
  int StateId(std::string_view name);     // made (without a clip) on first mention
  bool Valid(int id) const { return id >= 0 && static_cast<std::size_t>(id) < parameters_.size(); }
  void Enter(int state);
  void ApplyCurrent();

  std::vector<Parameter> parameters_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::array<int, kFiredKept> fired_{};  // a ring of parameter numbers
  std::size_t firedCount_ = 0;           // fired so far (the ring keeps the last kFiredKept)
  int current_ = -1;
  float time_ = 0.0f;
  float normalized_ = 0.0f;
};

}  // namespace vq
