#pragma once
// A device's input state: held keys, the keys that went down or up this frame, the
// mouse (or pointer) movement of this frame, the cursor's position (in the pixels of
// the device's view: the mouse aims with it at a desk), and the named virtual axes
// built on them.
//
// Axes (raw, no smoothing): "Horizontal" = D / RightArrow (+1) and A / LeftArrow (-1);
// "Vertical" = W / UpArrow (+1) and S / DownArrow (-1); both directions held give 0.
// "Mouse X" / "Mouse Y" = this frame's pointer movement in pixels × mouseSensitivity.
// GetButton(axis) is true while any key of the axis is held (the "buttons held" test
// of keyboard play), even when opposite keys cancel to 0.
//
// Feeding: the window layer calls SetKey from its key events and AddMouseDelta from
// pointer motion; tests and bots call the same (SetKey, SetMouseDelta) between frames.
// The frame's edges and movement are cleared at the end of each device frame.
//
// The window layer also notes which kind of device the player last worked
// (NoteUsed: a key, the mouse, a finger, a game controller), so the game can tell how
// it is being played; it stays until another kind is used.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Key.hpp"
#include "platform/runtime/DeviceSystem.hpp"

namespace vq {

class Device;

enum class InputDevice : std::uint8_t { None, Keyboard, Mouse, Touch, Gamepad };

class Input : public DeviceSystem {
 public:
  explicit Input(Device& device);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  static Input& Current();
  static Input& Of(Device& device);

  // Pixels of pointer movement to one unit of "Mouse X" / "Mouse Y".
  float mouseSensitivity = 0.1f;

  // Feeding.
  void SetKey(Key key, bool held);
  void ReleaseAllKeys();
  void SetMouseDelta(glm::vec2 pixels) { mouseDelta_ = pixels; }
  void AddMouseDelta(glm::vec2 pixels) { mouseDelta_ += pixels; }
  void SetMousePosition(glm::vec2 pixels) { mousePosition_ = pixels; }
  void NoteUsed(InputDevice kind) { lastUsed_ = kind; }

  // Reading.
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;  // went down since the last frame ended
  bool GetKeyUp(Key key) const;    // came up since the last frame ended
  bool anyKey() const { return held_.any(); }
  glm::vec2 mousePosition() const { return mousePosition_; }
  InputDevice lastUsed() const { return lastUsed_; }
  // Unknown names read 0 / false.
  float GetAxis(std::string_view name) const;
  bool GetButton(std::string_view name) const;

  // Adds or replaces a key axis.
  void DefineAxis(std::string name, std::vector<Key> negative, std::vector<Key> positive);

  void EndFrame() override;

 private:
  struct KeyAxis {
    std::string name;
    std::vector<Key> negative;
    std::vector<Key> positive;
  };
  const KeyAxis* FindAxis(std::string_view name) const;
  bool AnyHeld(const std::vector<Key>& keys) const;

  Device& device_;
  std::bitset<kKeyCount> held_;
  std::bitset<kKeyCount> wentDown_;
  std::bitset<kKeyCount> wentUp_;
  glm::vec2 mouseDelta_{0.0f};
  glm::vec2 mousePosition_{0.0f};
  InputDevice lastUsed_ = InputDevice::None;
  std::vector<KeyAxis> axes_;
};

}  // namespace vq
