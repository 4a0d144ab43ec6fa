#pragma once
// The banner over the game while a hosted match waits for its players: the
// translated waiting text and the count so far, such as (2/3). When everybody is in
// it plays its hide animation and removes itself; in single player it is gone at once.
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class WaitingPlayers : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "WaitingPlayers"; }

  vq::Ref<vq::Animator> animator;
  vq::Ref<vq::Text> text;
  vq::SyncVar<vq::NetString> playersAmount{*this, 0, "playersAmount"};
  vq::SyncVar<bool> allPlayersJoined{*this, 1, "allPlayersJoined"};

  void Start() override;
  void Update() override;

 private:
  bool isHideAnimationPlayed = false;
};

}  // namespace velquor
