/*
 * Looks up the current device's refusal record, which PlayerDisconnect fills in before leaving.
 */
#include "core/JoinRefusal.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

JoinRefusal& JoinRefusal::Current() { return vq::Device::Current().Get<JoinRefusal>(); }

}  // namespace velquor
