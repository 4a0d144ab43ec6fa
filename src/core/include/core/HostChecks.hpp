#pragma once
// What the host allows for when it checks what a device says of its own vehicle: a
// hit, a pickup taken, a revive. Each device decides those from what it sees, and the
// host hears of them a latency later, while its own view of the vehicles (their
// owners' poses) and each device's view of the enemies (the host's poses) trail by a
// latency and a smoothing. No honest device goes beyond these margins; a forged report
// within them looks like an honest one, and the host takes it.
#include <algorithm>

namespace velquor::host_checks {

// Seconds a report may trail what the host saw, or arrive bunched with later ones:
// 150 ms each way on a poor network, the pose and state sync intervals (up to
// 0.2 s), the smoothing of the other devices' poses (0.15 to 0.2 s), and a lost
// datagram's resend (0.5 s).
inline constexpr double kLagSeconds = 1.0;
// The fastest a vehicle drives (its template's top speed is 9 units a second) and an
// enemy walks (the difficulty table's fastest is 5.4), each with room to spare.
inline constexpr float kVehicleSpeed = 10.0f;
inline constexpr float kEnemySpeed = 8.0f;
// How far the host's view of a vehicle may be from where its own device had it.
inline constexpr float kVehicleLag = kVehicleSpeed * static_cast<float>(kLagSeconds);

// What a device can honestly have done by now, for a thing it does at most `rate`
// times a second (volleys, revive steps) with `burst` more at once: it fills at the
// rate up to the burst, and each report takes one. Reports beyond it are more than
// any device could have made.
class Allowance {
 public:
  // Takes one at `now` (seconds). False when none is left.
  bool Take(double now, double rate, double burst) {
    if (!started_) {
      left_ = burst;
      started_ = true;
    } else {
      left_ = std::min(burst, left_ + std::max(0.0, now - last_) * rate);
    }
    last_ = now;
    if (left_ < 1.0) return false;
    left_ -= 1.0;
    return true;
  }

 private:
  double left_ = 0.0;
  double last_ = 0.0;
  bool started_ = false;
};

}  // namespace velquor::host_checks
