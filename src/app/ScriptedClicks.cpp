/*
 * Works through a list of control names, handing out one click position at a time. Next is meant
 * to be asked every frame: it looks for the current name among the device's controls, waits until
 * that control has been up long enough, then moves on to the following name.
 */
#include "ScriptedClicks.hpp"

#include <algorithm>

#include "platform/runtime/Device.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Selectable.hpp"

namespace velquor::app {

std::optional<glm::vec2> ScriptedClicks::Next(vq::Device& device) {
  if (done()) return std::nullopt;
  vq::Device::Scope scope(device);
  std::optional<glm::vec2> middle;
  for (const vq::Selectable* control : device.FindComponents<vq::Selectable>()) {
    if (control->gameObject().name() != names_[next_] || !control->IsInteractable()) continue;
    const vq::RectNode* rect = control->gameObject().GetComponent<vq::RectNode>();
    const auto corners = rect ? rect->ScreenCorners() : std::nullopt;
    if (!corners) continue;
    // Opposite corners give the middle: (100, 50) and (300, 90) make (200, 70).
    middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
    break;
  }
  const double now = device.clock().unscaledTime();
  // A control that disappears or is disabled starts its wait afresh when it returns.
  if (!middle) {
    upSince_.reset();
    return std::nullopt;
  }
  if (!upSince_) upSince_ = now;
  if (now - std::max(*upSince_, lastClick_) < kGapSeconds) return std::nullopt;
  ++next_;
  upSince_.reset();
  lastClick_ = now;
  return middle;
}

std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // A start equal to the size is allowed, as after a trailing comma. Empty names are dropped:
  // "Play,,Join," gives Play and Join.
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace velquor::app
