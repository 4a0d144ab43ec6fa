#pragma once
// A game controller that exists only in SDL (a virtual joystick with a controller's
// layout): SDL announces and reads it exactly as one plugged into the machine, so the
// tests can plug it in, move its sticks, press its buttons and pull it out. Needs the
// joystick subsystem running (GameControllers or a Window starts it).
#include <SDL2/SDL.h>

#include <glm/glm.hpp>

namespace vqtest {

class VirtualGamepad {
 public:
  // Whether a joystick other than the tests' own is on the machine (a real controller
  // would join the tests' and change what they see). Ask before plugging any in.
  static bool OthersPresent() { return SDL_NumJoysticks() > 0; }

  explicit VirtualGamepad(const char* name = "Virtual pad") {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
    desc.name = name;
    desc.userdata = this;
    desc.Rumble = [](void* self, Uint16, Uint16) {
      ++static_cast<VirtualGamepad*>(self)->rumbles_;
      return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) return;
    id_ = SDL_JoystickInstanceID(joystick_);
    // A trigger at rest reads its lowest raw value.
    Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  }
  ~VirtualGamepad() { Unplug(); }
  VirtualGamepad(const VirtualGamepad&) = delete;
  VirtualGamepad& operator=(const VirtualGamepad&) = delete;

  bool plugged() const { return joystick_ != nullptr; }
  SDL_JoystickID id() const { return id_; }
  int rumbles() const { return rumbles_; }

  void Unplug() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }
  // Sticks in the game's sense: -1..1, y up positive.
  void LeftStick(glm::vec2 v) { Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, v); }
  void RightStick(glm::vec2 v) { Stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, v); }
  // 0 (rest) to 1 (pulled all the way).
  void Trigger(SDL_GameControllerAxis axis, float pull) {
    if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(-32768.0f + pull * 65535.0f));
  }
  void Button(SDL_GameControllerButton button, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }

 private:
  void Stick(SDL_GameControllerAxis x, SDL_GameControllerAxis y, glm::vec2 v) {
    if (!joystick_) return;
    SDL_JoystickSetVirtualAxis(joystick_, x, Raw(v.x));
    SDL_JoystickSetVirtualAxis(joystick_, y, Raw(-v.y));
  }
  static Sint16 Raw(float v) { return static_cast<Sint16>(glm::clamp(v, -1.0f, 1.0f) * 32767.0f); }

  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
  int rumbles_ = 0;
};

}  // namespace vqtest
