#pragma once
// A loose stone stays fixed until a player vehicle comes into its trigger zone; then
// it can be pushed about, and 3 seconds after a vehicle leaves the zone it is fixed
// again where it came to rest. A fixing already scheduled is not called off by a
// vehicle coming back: the stone is fixed at that time and freed by the next entry.
#include <vector>

#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Component.hpp"

namespace velquor {

class StonesRigidbody : public vq::Component {
 public:
  static constexpr float kFixDelay = 3.0f;
  static constexpr const char* kPlayerTag = "Player";

  vq::Ref<vq::Rigidbody> rb;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(vq::Collider& other) override;
  void OnTriggerExit(vq::Collider& other) override;
  void SetKinematic();

 private:
  // Game times at which SetKinematic is due, one per vehicle that left (kept here
  // rather than as delayed calls, so a vehicle brushing past allocates nothing).
  std::vector<double> fixTimes;
};

}  // namespace velquor
