#pragma once
// Hooks that a scene's animations call: load a scene by name, and allow pausing.
#include <string_view>

#include "platform/runtime/Component.hpp"

namespace velquor {

class AnimationEvent : public vq::Component {
 public:
  void LoadScene(std::string_view name);
  void CanPause();
};

}  // namespace velquor
