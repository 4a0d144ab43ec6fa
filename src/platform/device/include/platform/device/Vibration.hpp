#pragma once
// The device's vibration: one short buzz when the game asks. The platform gives the
// motor (on a desktop, the connected game controller's rumble); with none, or when
// the motor cannot run, a request does nothing. Requests and buzzes are counted so a
// headless run and the tests can tell what was asked for.
#include <functional>
#include <utility>

namespace vq {

class Device;

class Vibration {
 public:
  // Runs the motor once; false when nothing could vibrate (no controller connected).
  using Motor = std::function<bool()>;

  static Vibration& Of(Device& device);

  void SetMotor(Motor motor) { motor_ = std::move(motor); }
  void Vibrate();

  int requests() const { return requests_; }
  int vibrations() const { return vibrations_; }

 private:
  Motor motor_;
  int requests_ = 0;
  int vibrations_ = 0;
};

}  // namespace vq
