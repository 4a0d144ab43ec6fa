/*
 * Tracks whether a component is effectively active and turns changes of that state into OnEnable
 * and OnDisable calls, with Start queued on the device. Attach must come first, since the rest
 * reaches the device, owner and transform through the pointers it sets. SetEnabled and the
 * device's wake-ups both end in RefreshActive, which does nothing until the component has awoken.
 */
#include "platform/runtime/Component.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

Component::~Component() { life_->alive = false; }

void Component::Attach(GameObject& owner) {
  owner_ = &owner;
  device_ = &owner.device();
  transform_ = &owner.transform();
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed() && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed()) return;
  enabled_ = enabled;
  if (awoken_) RefreshActive();
}

void Component::RefreshActive() {
  if (!awoken_ || destroyed()) return;
  const bool want = isActiveAndEnabled();
  if (want && !activeNotified_) {
    // Set before the callback, so a nested RefreshActive from inside OnEnable sees the state as
    // already announced and does not call it again.
    activeNotified_ = true;
    Device::Scope scope(device());
    OnEnable();
  } else if (!want && activeNotified_) {
    activeNotified_ = false;
    Device::Scope scope(device());
    // Deactivating the object (not just disabling the component) ends its routines
    // now, so a re-activation in the same frame does not run two of them.
    if (!owner_->activeInHierarchy()) device().routines().StopAll(*this);
    OnDisable();
  }
  // Checked after the callbacks, which may have destroyed the component; queuedForStart_ keeps it
  // from entering the pending list twice before Start runs.
  if (want && !started_ && !queuedForStart_ && !destroyed()) {
    queuedForStart_ = true;
    device().pendingStart_.push_back(this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Device::Scope scope(device());
  return device().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { device().routines().Stop(handle); }

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
  device().routines().Invoke(*this, std::move(fn), delaySeconds, 0.0f, false);
}

void Component::InvokeRepeating(std::function<void()> fn, float delaySeconds, float intervalSeconds) {
  device().routines().Invoke(*this, std::move(fn), delaySeconds, intervalSeconds, true);
}

void Component::RestFrameCallback(FrameCallback callback, bool resting) {
  const std::uint8_t wanted = resting ? resting_ | callback : resting_ & ~callback;
  if (wanted == resting_) return;
  resting_ = static_cast<std::uint8_t>(wanted);
  device().Rest(*this);
}

void Component::CancelInvoke() { device().routines().CancelInvokes(*this); }

}  // namespace vq
