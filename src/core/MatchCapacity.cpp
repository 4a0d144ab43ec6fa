#include "core/MatchCapacity.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
struct MatchCapacitySlot {
  // A game scene started without the menu (tests, the headless host) is single player.
  int playersAmount = 1;
};
}  // namespace

int& MatchCapacity() { return vq::Device::Current().Get<MatchCapacitySlot>().playersAmount; }

}  // namespace velquor
