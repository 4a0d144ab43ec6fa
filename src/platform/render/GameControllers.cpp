/*
 * Tracks the connected game controllers and turns their SDL state into one snapshot per read.
 * Device events open and close controllers at once but only queue the news of it; the next read
 * publishes those lists and samples sticks, trigger and buttons. Queries then answer from that
 * snapshot until the following read. Each controller also carries an owner number, which is lost
 * when it disconnects.
 */
#include "platform/render/GameControllers.hpp"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace vq {
namespace {

static_assert(SDL_CONTROLLER_BUTTON_MAX <= 32, "one bit per button");

// SDL axes run from -32768 to 32767, so the lowest value divides to slightly below -1 and needs
// the clamp.
float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  const float value = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
  return std::clamp(value, -1.0f, 1.0f);
}

// Shared answer for unknown ids, so State can return a reference in every case.
const GamepadState kDisconnected{};

}  // namespace

GameControllers::GameControllers() {
  // The game reads its controllers whatever window has the focus: a player may glance
  // at another window, and the tests drive a hidden one.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!subsystem_) {
    spdlog::warn("game controllers unavailable: {}", SDL_GetError());
    return;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

GameControllers::~GameControllers() {
  // The handles have to be closed before the subsystem they belong to shuts down.
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.handle);
  pads_.clear();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Takes a device index, which shifts as devices come and go; from here on the controller is known
// by its instance id, which stays the same while it is connected.
void GameControllers::Open(int deviceIndex) {
  if (!subsystem_ || SDL_IsGameController(deviceIndex) != SDL_TRUE) return;
  // SDL also announces the controllers that were already there at start.
  if (Find(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
  SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
  if (handle == nullptr) {
    spdlog::warn("game controller {} could not be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  Pad pad;
  pad.handle = handle;
  pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  const char* name = SDL_GameControllerName(handle);
  pad.name = name != nullptr ? name : "game controller";
  spdlog::info("game controller {} connected: {}", pad.id, pad.name);
  order_.push_back(pad.id);
  pendingAdded_.push_back(pad.id);
  pads_.push_back(std::move(pad));
}

void GameControllers::Close(GamepadId id) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  // Logged before the erase, which destroys the name.
  spdlog::info("game controller {} disconnected: {}", id, it->name);
  SDL_GameControllerClose(it->handle);
  pads_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  pendingRemoved_.push_back(id);
}

bool GameControllers::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:  // `which` is a device index here
      Open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:  // and an instance id here
      Close(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

// Call once per frame, after the events were handled: a second call would clear the pressed bits
// and replace the added and removed lists. The detach check walks backwards because Close erases
// from pads_ during the loop.
void GameControllers::Read() {
  // A controller that went away without its event yet leaves now, so its state never
  // lingers for a frame.
  for (std::size_t i = pads_.size(); i-- > 0;)
    if (SDL_GameControllerGetAttached(pads_[i].handle) != SDL_TRUE) Close(pads_[i].id);
  // The swap hands over what was queued since the last read, and the clear drops the lists of the
  // read before. A controller that came and went in between is in both lists.
  added_.swap(pendingAdded_);
  pendingAdded_.clear();
  removed_.swap(pendingRemoved_);
  pendingRemoved_.clear();

  for (Pad& pad : pads_) {
    SDL_GameController* c = pad.handle;
    GamepadState& s = pad.state;
    s.connected = true;
    // Stick y is down-positive in SDL; the game wants up-positive.
    s.leftStick = {Axis(c, SDL_CONTROLLER_AXIS_LEFTX), -Axis(c, SDL_CONTROLLER_AXIS_LEFTY)};
    s.rightStick = {Axis(c, SDL_CONTROLLER_AXIS_RIGHTX), -Axis(c, SDL_CONTROLLER_AXIS_RIGHTY)};
    s.rightTrigger = std::fmax(0.0f, Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    std::uint32_t held = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)) == 1) held |= 1u << b;
    // Keeps the buttons that are down now but were not at the last read. With held bits 0001
    // before and 0011 now, pressed is 0010, so a button kept down counts once. This must run
    // before held is overwritten.
    pad.pressed = held & ~pad.held;
    pad.held = held;
    auto down = [held](SDL_GameControllerButton b) { return (held & (1u << b)) != 0; };
    s.a = down(SDL_CONTROLLER_BUTTON_A);
    s.b = down(SDL_CONTROLLER_BUTTON_B);
    s.start = down(SDL_CONTROLLER_BUTTON_START);
    s.dpadUp = down(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.dpadDown = down(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.dpadLeft = down(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.dpadRight = down(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  }
}

GameControllers::Pad* GameControllers::Find(GamepadId id) {
  for (Pad& pad : pads_)
    if (pad.id == id) return &pad;
  return nullptr;
}

const GameControllers::Pad* GameControllers::Find(GamepadId id) const {
  for (const Pad& pad : pads_)
    if (pad.id == id) return &pad;
  return nullptr;
}

// The reference can point into pads_, so do not keep it across HandleEvent or Read, which may add
// or erase entries.
const GamepadState& GameControllers::State(GamepadId id) const {
  const Pad* pad = Find(id);
  return pad != nullptr ? pad->state : kDisconnected;
}

std::string GameControllers::Name(GamepadId id) const {
  const Pad* pad = Find(id);
  return pad != nullptr ? pad->name : std::string();
}

bool GameControllers::PressedAnyButton(GamepadId id) const {
  const Pad* pad = Find(id);
  return pad != nullptr && pad->pressed != 0;
}

void GameControllers::Claim(GamepadId id, int owner) {
  if (Pad* pad = Find(id)) pad->owner = owner;
}

int GameControllers::OwnerOf(GamepadId id) const {
  const Pad* pad = Find(id);
  return pad != nullptr ? pad->owner : kUnowned;
}

// Asking for kUnowned gives nothing, rather than some controller that nobody has claimed.
std::optional<GamepadId> GameControllers::OwnedBy(int owner) const {
  if (owner == kUnowned) return std::nullopt;
  for (const Pad& pad : pads_)
    if (pad.owner == owner) return pad.id;
  return std::nullopt;
}

// If several unclaimed controllers were pressed in the same read, the one connected first wins.
std::optional<GamepadId> GameControllers::UnownedPress() const {
  for (const Pad& pad : pads_)
    if (pad.owner == kUnowned && pad.pressed != 0) return pad.id;
  return std::nullopt;
}

// Drives both motors at the same level; a strength of 0.5 becomes 32767 of 65535. Returns false
// for an unknown id or when SDL cannot rumble the controller.
bool GameControllers::Rumble(GamepadId id, float strength, int milliseconds) {
  const Pad* pad = Find(id);
  if (pad == nullptr) return false;
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
  return SDL_GameControllerRumble(pad->handle, level, level, static_cast<Uint32>(std::max(0, milliseconds))) == 0;
}

}  // namespace vq
