#include "enemies/StonesRigidbody.hpp"

#include "platform/physics/Collider.hpp"

namespace velquor {

void StonesRigidbody::OnTriggerEnter(vq::Collider& other) {
  if (!other.CompareTag(kPlayerTag)) return;
  if (vq::Rigidbody* body = rb.get()) body->SetKinematic(false);
}

void StonesRigidbody::OnTriggerExit(vq::Collider& other) {
  if (!other.CompareTag(kPlayerTag)) return;
  Invoke([this] { SetKinematic(); }, kFixDelay);
}

void StonesRigidbody::SetKinematic() {
  if (vq::Rigidbody* body = rb.get()) body->SetKinematic(true);
}

}  // namespace velquor
