#pragma once
// Playing at a desk: the game scene's keyboard-and-mouse aim and fire, beside the
// on-screen sticks (JoystickInstance). The arrow keys and WASD already drive (the
// "Horizontal" and "Vertical" axes, read by the vehicle); here IJKL aim and Space
// fires, and once the keyboard is in use in the match the mouse aims at the point of
// the ground under the cursor and its left button fires.
//
// The mouse works the two sticks like a finger until the first key of driving, aiming
// or firing goes down in the match; from then on, for the rest of the match, a mouse
// press on the sticks' areas (anywhere but a control such as the pause button) fires
// instead of grabbing a stick. Touches always work the sticks.
//
// Whoever aimed last wins: the aim keys from when one goes down, the mouse from when it
// moves or presses, and the aiming stick (touch, a controller) whenever it is pushed.
// When the keys or the mouse aim, their vector takes the aiming stick's place in the
// gun's input (Aim()), and the gun's trigger is on while the fire flag, Space or the
// mouse button is held (FireHeld()).
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/PointerEvent.hpp"

namespace velquor {

class DeskControls : public vq::Component {
 public:
  // Key axes the aim keys make (J/L and K/I), and the fire key.
  static constexpr const char* kAimHorizontal = "AimHorizontal";
  static constexpr const char* kAimVertical = "AimVertical";

  enum class AimSource { Stick, Keys, Mouse };

  // Scene setting: the height of the ground the mouse aims at.
  float groundHeight = 0.0f;

  static vq::Ref<DeskControls>& Instance();

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // The keyboard has driven, aimed or fired in this match: the mouse aims and fires.
  bool keyboardInUse() const { return keyboardInUse_; }
  AimSource aimSource() const { return aimSource_; }
  // The aim of the keys or the mouse when one of them aimed last (length at most 1;
  // zero leaves the turret where it is), nothing while the aiming stick has the aim.
  std::optional<glm::vec2> Aim() const;
  // Space or the mouse's fire button is held.
  bool FireHeld() const;
  bool MouseFiring() const;

  // A pointer press on a stick's area: at a desk the mouse's press fires instead of
  // grabbing the stick (true: the stick leaves it alone, and its moves and release).
  bool TakePress(const vq::PointerEventData& press);
  bool Holds(const vq::PointerEventData& event) const;
  bool Release(const vq::PointerEventData& release);

 private:
  std::optional<glm::vec2> MouseAim() const;

  bool keyboardInUse_ = false;
  AimSource aimSource_ = AimSource::Stick;
  glm::vec2 keysAim_{0.0f};
  glm::vec2 mouseAim_{0.0f};
  std::optional<glm::vec2> lastMouse_;  // the cursor at the last frame
  std::vector<vq::PointerId> taken_;    // mouse buttons held down on the sticks' areas
};

}  // namespace velquor
