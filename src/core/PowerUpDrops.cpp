/*
 * Holds the reference through which GameState unlocks weapon drops.
 */
#include "core/PowerUpDrops.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PowerUpDrops>& PowerUpDrops::Current() { return vq::ClassInstance<PowerUpDrops>(); }

}  // namespace velquor
