/*
 * Holds the reference through which GameState reaches the counter texts.
 */
#include "core/UIReferences.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<UIReferences>& UIReferences::Instance() { return vq::ClassInstance<UIReferences>(); }

}  // namespace velquor
