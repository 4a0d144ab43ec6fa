#pragma once
// What the match state reads of the wave spawner. The spawner sits above the match
// core, so it shows its counters through this base and registers itself here.
#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class EnemyCounts : public vq::NetworkBehaviour {
 public:
  // The scene's spawner, as the match state sees it.
  static vq::Ref<EnemyCounts>& Current();

  // Still to spawn in this wave plus alive now.
  virtual int EnemiesLeft() const = 0;
};

}  // namespace velquor
