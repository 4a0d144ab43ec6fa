#include "vehicle/Health.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<Health>& Health::Instance() { return vq::ClassInstance<Health>(); }

void Health::Start() {
  if (isLocalPlayer()) Instance() = this;
}

}  // namespace velquor
