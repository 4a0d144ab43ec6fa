#include "core/PlayerList.hpp"

#include "core/MatchCapacity.hpp"
#include "core/PlayerDisconnect.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PlayerList>& PlayerList::Instance() { return vq::ClassInstance<PlayerList>(); }

void PlayerList::Awake() { Instance() = this; }

void PlayerList::Start() {
  if (isServer()) StartRoutine(Lifetime());
}

int PlayerList::UncheckedVehicles() const {
  int unchecked = 0;
  device().VisitComponents<PlayerDisconnect>([&](PlayerDisconnect& check) {
    if (!check.checkCompleted.value()) ++unchecked;
    return true;
  });
  return unchecked;
}

vq::Routine PlayerList::Lifetime() {
  for (;;) {
    // The current count: a player who joined and left again does not count, nor one
    // whose join check is still open (it may yet be refused).
    if (static_cast<int>(players.size()) - UncheckedVehicles() >= MatchCapacity()) {
      allPlayersJoined.Set(true);
      co_return;
    }
    co_await vq::NextFrame{};
  }
}

}  // namespace velquor
