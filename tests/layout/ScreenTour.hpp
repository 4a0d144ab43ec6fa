#pragma once
// Every screen of the game, brought up the way a player reaches it (the menu's own
// calls, a match on the in-memory testbed), one after another. At each the tour
// hands the device that shows it to `look`, with a way to step the frames that lay it
// out; `inMatch` says whether it is a screen of a match (a split screen shows those).
#include <functional>
#include <set>
#include <string>

namespace vq {
class Device;
}

namespace vqtest {

using StepFrames = std::function<void(int frames)>;
using LookAt = std::function<void(const std::string& screen, vq::Device& device, const StepFrames& step, bool inMatch)>;

// The names the tour gives players and servers: shown as given in every language.
const std::set<std::string>& TourNames();

void TourMenu(const std::string& language, const LookAt& look);
void TourMatch(const std::string& language, const LookAt& look);

}  // namespace vqtest
