#pragma once
// Leaving a match before its round is over, from the pause menu: what the round-over
// screen's Home does (this device stops its own client, or its host; a round left
// early pays nothing). On the host of a match for more than one player that ends the
// match for everyone, so there it asks first, in `confirm`.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

class LeaveMatch : public vq::Component {
 public:
  vq::Ref<vq::GameObject> confirm;  // the question, hidden until asked

  // The pause menu's leave button: leaves, or asks first on a host others play with.
  void Leave();
  // The question's two answers.
  void LeaveNow();
  void Stay();
  // Escape: closes the question when it is open (true), so it takes the key.
  bool CloseConfirm();

  // Leaving here ends the match for other players too.
  bool AsksFirst() const;

  // A question left open when the pause menu closed is gone when it opens again.
  void Update() override;
};

}  // namespace velquor
