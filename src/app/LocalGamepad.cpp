/*
 * Chooses the local player's controller anew on each call, moving the claim only when the choice
 * changes.
 */
#include "LocalGamepad.hpp"

#include <spdlog/spdlog.h>

namespace velquor::app {

const vq::GamepadState& LocalGamepad::Update(vq::GameControllers& pads) {
  std::optional<vq::GamepadId> next = pads.OwnedBy(kOwner);
  // The newest arrival wins; another seat's claim on it is left alone.
  for (vq::GamepadId added : pads.added())
    if (pads.State(added).connected && pads.OwnerOf(added) == vq::GameControllers::kUnowned) next = added;
  // A press on an unowned controller counts only while this player has none, so it cannot displace
  // the current one.
  if (!next) next = pads.UnownedPress();
  if (next != id_) {
    if (id_) pads.Release(*id_);
    if (next) {
      pads.Claim(*next, kOwner);
      spdlog::info("game controller {} ({}) drives the local player", *next, pads.Name(*next));
    } else {
      spdlog::info("no game controller drives the local player: touch and keyboard do");
    }
    id_ = next;
  }
  // Static because the function returns a reference, which must outlive the call.
  static const vq::GamepadState kNone{};
  return id_ ? pads.State(*id_) : kNone;
}

}  // namespace velquor::app
