#pragma once
// --click: the program clicks controls by their names, one after another, as a player
// would with the mouse: each one as soon as it can be clicked (shown, interactable,
// the topmost thing at its middle is for the router to find), and at least a moment
// after it came up and after the click before. It reaches the screens a few clicks
// deep for screenshots (`--click Play,Multiplayer,Join`).
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace vq {
class Device;
}

namespace velquor::app {

class ScriptedClicks {
 public:
  static constexpr double kGapSeconds = 0.75;

  explicit ScriptedClicks(std::vector<std::string> names) : names_(std::move(names)) {}

  // Where to click this frame (the device's screen pixels, bottom-left origin), if
  // the next control is due.
  std::optional<glm::vec2> Next(vq::Device& device);
  bool done() const { return next_ >= names_.size(); }

 private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::optional<double> upSince_;  // when the next control became clickable
  double lastClick_ = 0.0;
};

// "Play,Multiplayer,Join" -> the three names.
std::vector<std::string> SplitNames(const std::string& list);

}  // namespace velquor::app
