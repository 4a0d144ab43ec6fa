#pragma once
// A list of callbacks that a widget calls when something happens to it (a click, a
// value change, the end of an edit). Listeners run in the order they were added; a
// listener may add or remove listeners while the event runs (the change applies to
// the next invocation).
#include <functional>
#include <utility>
#include <vector>

namespace vq {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void AddListener(Listener listener) {
    if (listener) listeners_.push_back(std::move(listener));
  }

  void Invoke(Args... args) const {
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& listener : snapshot) listener(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace vq
