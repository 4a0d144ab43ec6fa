/*
 * Keeps one flag per device and returns a reference, so callers both read and set it.
 */
#include "scenes/SameScreen.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
struct SameScreenSlot {
  bool on = false;
};
}  // namespace

bool& PlayOnSameScreen() { return vq::Device::Current().Get<SameScreenSlot>().on; }

}  // namespace velquor
