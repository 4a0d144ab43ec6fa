#pragma once
// One row of the round-over leaderboard: the player's name and their kills, downs and
// revives. The scene makes the labels, disabled until the round is over.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class LeaderboardElement : public vq::Component {
 public:
  vq::Ref<vq::Text> player;
  vq::Ref<vq::Text> kills;
  vq::Ref<vq::Text> downs;
  vq::Ref<vq::Text> revives;
};

}  // namespace velquor
