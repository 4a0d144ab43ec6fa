#include "core/PlayerList.hpp"

#include "core/MatchCapacity.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PlayerList>& PlayerList::Instance() { return vq::ClassInstance<PlayerList>(); }

void PlayerList::Awake() { Instance() = this; }

void PlayerList::Start() {
  if (isServer()) StartRoutine(Lifetime());
}

vq::Routine PlayerList::Lifetime() {
  for (;;) {
    // The current count: a player who joined and left again does not count.
    if (static_cast<int>(players.size()) >= MatchCapacity()) {
      allPlayersJoined.Set(true);
      co_return;
    }
    co_await vq::NextFrame{};
  }
}

}  // namespace velquor
