#pragma once
// The main menu. For now it carries the class-wide capacity of a hosted match, which
// outlives the menu scene: the game scene reads it as the number of players to wait
// for and to admit.
#include "core/MatchCapacity.hpp"
#include "platform/runtime/Component.hpp"

namespace velquor {

class Menu : public vq::Component {
 public:
  // Players a hosted match waits for and admits; 1 for single player. Per device.
  static int& PlayersAmount() { return MatchCapacity(); }
};

}  // namespace velquor
