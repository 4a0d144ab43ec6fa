#pragma once
// The graphics device a device draws with, as the platform reports it: a non-zero
// identifier once a window's renderer has started (derived from the renderer's vendor
// and name), 0 while nothing draws (a headless run).
namespace vq {

class Device;

class GraphicsDevice {
 public:
  static GraphicsDevice& Of(Device& device);

  int identifier() const { return identifier_; }
  void SetIdentifier(int identifier) { identifier_ = identifier; }

 private:
  int identifier_ = 0;
};

}  // namespace vq
