#include "vehicle/DeskControls.hpp"

#include <algorithm>

#include "platform/input/Input.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"

namespace velquor {

namespace {
// Two aim keys at once (a diagonal) make a full push, not a longer one.
glm::vec2 AtMostUnit(glm::vec2 v) { return vq::SqrLength(v) > 1.0f ? glm::normalize(v) : v; }
// The cursor is this close to the vehicle's centre (in ground units): no heading to
// take from it, the turret stays.
constexpr float kUnderTheVehicle = 0.05f;
}  // namespace

vq::Ref<DeskControls>& DeskControls::Instance() { return vq::ClassInstance<DeskControls>(); }

void DeskControls::Awake() {
  Instance() = vq::Ref<DeskControls>(this);
  vq::Input& input = vq::Input::Of(device());
  input.DefineAxis(kAimHorizontal, {vq::Key::J}, {vq::Key::L});
  input.DefineAxis(kAimVertical, {vq::Key::K}, {vq::Key::I});
}

void DeskControls::OnDisable() { taken_.clear(); }

void DeskControls::Update() {
  const vq::Input& input = vq::Input::Of(device());
  const bool aimKeys = input.GetButton(kAimHorizontal) || input.GetButton(kAimVertical);
  if (aimKeys || input.GetKey(vq::Key::Space) || input.GetButton("Horizontal") || input.GetButton("Vertical"))
    keyboardInUse_ = true;

  // Whoever aimed last has the aim.
  const glm::vec2 cursor = input.mousePosition();
  const bool mouseMoved = lastMouse_ && *lastMouse_ != cursor;
  lastMouse_ = cursor;
  const JoystickInstance* sticks = JoystickInstance::Instance().get();
  const Joystick* aimStick = sticks ? sticks->rightJoystick.get() : nullptr;
  if (aimStick && vq::SqrLength(aimStick->Direction()) > 0.0f)
    aimSource_ = AimSource::Stick;
  else if (aimKeys)
    aimSource_ = AimSource::Keys;
  else if (keyboardInUse_ && (mouseMoved || MouseFiring()))
    aimSource_ = AimSource::Mouse;

  keysAim_ = AtMostUnit(glm::vec2(input.GetAxis(kAimHorizontal), input.GetAxis(kAimVertical)));
  // The cursor stays where it is while the vehicle moves, so its heading is taken anew
  // each frame; a cursor above the horizon keeps the last one.
  if (aimSource_ == AimSource::Mouse)
    if (const std::optional<glm::vec2> aim = MouseAim()) mouseAim_ = *aim;
}

std::optional<glm::vec2> DeskControls::MouseAim() const {
  const Player* vehicle = Player::Instance().get();
  if (!vehicle) return std::nullopt;
  // The cursor's ray through the picture last drawn: what the player sees under it.
  const vq::Ray ray = vq::Camera::DrawnProjection(device()).ScreenPointToRay(vq::Input::Of(device()).mousePosition());
  if (ray.direction.y > -1e-4f) return std::nullopt;
  const glm::vec3 point = ray.PointAt((groundHeight - ray.origin.y) / ray.direction.y);
  const glm::vec3 from = vehicle->transform().position();
  const glm::vec2 towards(point.x - from.x, point.z - from.z);  // the stick's x is the world's x, its y the world's z
  if (glm::length(towards) < kUnderTheVehicle) return glm::vec2(0.0f);
  return glm::normalize(towards);
}

std::optional<glm::vec2> DeskControls::Aim() const {
  switch (aimSource_) {
    case AimSource::Keys:
      return keysAim_;
    case AimSource::Mouse:
      return mouseAim_;
    case AimSource::Stick:
      break;
  }
  return std::nullopt;
}

bool DeskControls::MouseFiring() const {
  return std::find(taken_.begin(), taken_.end(), vq::kLeftMouseButton) != taken_.end();
}

bool DeskControls::FireHeld() const { return vq::Input::Of(device()).GetKey(vq::Key::Space) || MouseFiring(); }

bool DeskControls::TakePress(const vq::PointerEventData& press) {
  if (!keyboardInUse_ || !vq::IsMousePointer(press.pointerId)) return false;
  // Every mouse button stays off the sticks; the left one fires.
  if (!Holds(press)) taken_.push_back(press.pointerId);
  if (press.pointerId == vq::kLeftMouseButton) aimSource_ = AimSource::Mouse;
  return true;
}

bool DeskControls::Holds(const vq::PointerEventData& event) const {
  return std::find(taken_.begin(), taken_.end(), event.pointerId) != taken_.end();
}

bool DeskControls::Release(const vq::PointerEventData& release) {
  const auto at = std::find(taken_.begin(), taken_.end(), release.pointerId);
  if (at == taken_.end()) return false;
  taken_.erase(at);
  return true;
}

}  // namespace velquor
