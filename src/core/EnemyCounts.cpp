/*
 * Holds the reference through which GameState reads the enemies left.
 */
#include "core/EnemyCounts.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<EnemyCounts>& EnemyCounts::Current() { return vq::ClassInstance<EnemyCounts>(); }

}  // namespace velquor
