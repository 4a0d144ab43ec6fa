#pragma once
// The game asking its program to end, as a desktop menu's quit button does. The
// program's loop looks after each frame and stops as if its window had been closed;
// nothing else happens here, so a test can press the button and read the request.
namespace vq {

class Device;

class ApplicationQuit {
 public:
  static ApplicationQuit& Of(Device& device);

  void Request() { requested_ = true; }
  bool requested() const { return requested_; }

 private:
  bool requested_ = false;
};

}  // namespace vq
