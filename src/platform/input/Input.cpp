/*
 * Keeps the keyboard and pointer state of one device and derives named axes from it. SetKey turns
 * changes of the held state into down and up edges, which stay readable until EndFrame clears
 * them. Input must therefore be fed before the frame's readers run. The object adds itself to its
 * Device on construction and removes itself on destruction, so that Device has to outlive it.
 */
#include "platform/input/Input.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

namespace {
std::size_t Index(Key key) {
  const auto i = static_cast<std::size_t>(key);
  // Out-of-range values share slot 0 with Key::Unknown. SetKey never writes that slot, so reading
  // it gives false.
  return i < kKeyCount ? i : 0;
}
}  // namespace

Input::Input(Device& device) : device_(device) {
  DefineAxis("Horizontal", {Key::A, Key::LeftArrow}, {Key::D, Key::RightArrow});
  DefineAxis("Vertical", {Key::S, Key::DownArrow}, {Key::W, Key::UpArrow});
  device_.AddSystem(*this);
}

Input::~Input() { device_.RemoveSystem(*this); }

Input& Input::Current() { return Device::Current().Get<Input>(); }
Input& Input::Of(Device& device) { return device.Get<Input>(); }

void Input::SetKey(Key key, bool held) {
  const std::size_t i = Index(key);
  // A key pressed and released within one frame ends up not held, but with both its edges set.
  if (i == 0 || held_[i] == held) return;  // Unknown keys and repeats change nothing
  held_[i] = held;
  (held ? wentDown_ : wentUp_)[i] = true;
}

void Input::ReleaseAllKeys() {
  // Going through SetKey gives each key that was held its up edge.
  for (std::size_t i = 1; i < kKeyCount; ++i) SetKey(static_cast<Key>(i), false);
}

bool Input::GetKey(Key key) const { return held_[Index(key)]; }
bool Input::GetKeyDown(Key key) const { return wentDown_[Index(key)]; }
bool Input::GetKeyUp(Key key) const { return wentUp_[Index(key)]; }

const Input::KeyAxis* Input::FindAxis(std::string_view name) const {
  for (const KeyAxis& axis : axes_)
    if (axis.name == name) return &axis;
  return nullptr;
}

bool Input::AnyHeld(const std::vector<Key>& keys) const {
  for (Key k : keys)
    if (GetKey(k)) return true;
  return false;
}

float Input::GetAxis(std::string_view name) const {
  // The mouse names are matched first, so a key axis defined under one of them has no effect here.
  if (name == "Mouse X") return mouseDelta_.x * mouseSensitivity;
  if (name == "Mouse Y") return mouseDelta_.y * mouseSensitivity;
  const KeyAxis* axis = FindAxis(name);
  if (!axis) return 0.0f;
  return (AnyHeld(axis->positive) ? 1.0f : 0.0f) - (AnyHeld(axis->negative) ? 1.0f : 0.0f);
}

bool Input::GetButton(std::string_view name) const {
  const KeyAxis* axis = FindAxis(name);
  return axis && (AnyHeld(axis->positive) || AnyHeld(axis->negative));
}

void Input::DefineAxis(std::string name, std::vector<Key> negative, std::vector<Key> positive) {
  // Replacing in place keeps names unique, which FindAxis relies on because it returns the first
  // match.
  for (KeyAxis& axis : axes_)
    if (axis.name == name) {
      axis.negative = std::move(negative);
      axis.positive = std::move(positive);
      return;
    }
  axes_.push_back(KeyAxis{std::move(name), std::move(negative), std::move(positive)});
}

void Input::EndFrame() {
  wentDown_.reset();
  wentUp_.reset();
  mouseDelta_ = glm::vec2(0.0f);
}

}  // namespace vq
