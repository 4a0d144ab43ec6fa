/*
 * Shows a text over a vehicle at the popup's own offset; an empty text leaves the popup as it was.
 */
#include "vehicle/PickupPopup.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PickupPopup>& PickupPopup::Instance() { return vq::ClassInstance<PickupPopup>(); }

void PickupPopup::ShowOver(const vq::GameObject& vehicle, const std::string& text, glm::vec4 colour) {
  if (text.empty()) return;
  Show(&vehicle, offset, text, colour);
}

}  // namespace velquor
