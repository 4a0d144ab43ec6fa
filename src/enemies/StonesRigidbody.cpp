/*
 * Lets a rigid body move while players pass and fixes it again later. A player's collider entering
 * the trigger makes the body dynamic; each exit queues a time, and the frame update makes the body
 * kinematic once a queued time has come.
 */
#include "enemies/StonesRigidbody.hpp"

#include <algorithm>

#include "platform/physics/Collider.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
constexpr std::size_t kExpectedExits = 8;  // vehicles leaving within 3 seconds
}  // namespace

void StonesRigidbody::Awake() { fixTimes.reserve(kExpectedExits); }

void StonesRigidbody::Update() {
  if (fixTimes.empty()) return;
  const double now = device().clock().time();
  // Exits that fall due in the same frame are dropped together and fix the body once.
  const auto due = std::remove_if(fixTimes.begin(), fixTimes.end(), [now](double t) { return t <= now; });
  if (due == fixTimes.end()) return;
  fixTimes.erase(due, fixTimes.end());
  SetKinematic();
}

void StonesRigidbody::OnTriggerEnter(vq::Collider& other) {
  if (!other.CompareTag(kPlayerTag)) return;
  if (vq::Rigidbody* body = rb.get()) body->SetKinematic(false);
}

void StonesRigidbody::OnTriggerExit(vq::Collider& other) {
  if (!other.CompareTag(kPlayerTag)) return;
  fixTimes.push_back(device().clock().time() + kFixDelay);
}

void StonesRigidbody::SetKinematic() {
  if (vq::Rigidbody* body = rb.get()) body->SetKinematic(true);
}

}  // namespace velquor
