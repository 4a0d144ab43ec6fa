#pragma once
// What the vehicle reads of the round-over screen: whether the round is over (every
// vehicle down and the host's 1.5 s gone). The screen sits above the vehicle, so it
// shows this through this base and registers itself here.
#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class RoundOver : public vq::NetworkBehaviour {
 public:
  // The scene's round-over screen, as the vehicle sees it.
  static vq::Ref<RoundOver>& Current();

  // True once the host has ended the round (the screen's isAllDead), on every device.
  virtual bool RoundIsOver() const = 0;
};

}  // namespace velquor
