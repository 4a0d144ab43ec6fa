/*
 * Returns the shared reference itself, so callers can also assign it.
 */
#include "core/RoundOver.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<RoundOver>& RoundOver::Current() { return vq::ClassInstance<RoundOver>(); }

}  // namespace velquor
