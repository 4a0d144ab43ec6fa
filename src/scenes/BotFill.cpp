/*
 * Holds a per-device switch, off at first, which callers change through the returned reference.
 */
#include "scenes/BotFill.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
struct BotFillSlot {
  bool fill = false;
};
}  // namespace

bool& FillWithBots() { return vq::Device::Current().Get<BotFillSlot>().fill; }

}  // namespace velquor
