#pragma once
// Every game controller on the machine (SDL2): the ones present at start are opened at
// once, and the window hands over SDL's controller events so a controller plugged in
// or pulled out later joins or leaves by its instance id. Once a frame Read() takes
// each connected controller's sticks, trigger and buttons, and the buttons that went
// down since the frame before.
//
// A controller can be claimed by an owner (a number the caller chooses: a seat, the
// local player); the claim ends when the controller leaves. UnownedPress() tells which
// unclaimed controller pressed a button this frame, so a player can take a controller
// by pressing anything on it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/WindowEvent.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace vq {

// A controller's identity while it stays connected (SDL's joystick instance id, never
// reused within a run): one pulled out and plugged back in returns under a new id.
using GamepadId = std::int32_t;

class GameControllers {
 public:
  static constexpr int kUnowned = -1;

  // Starts SDL's controller subsystem and opens every controller present; without the
  // subsystem (no joystick support) the list stays empty.
  GameControllers();
  ~GameControllers();
  GameControllers(const GameControllers&) = delete;
  GameControllers& operator=(const GameControllers&) = delete;

  bool available() const { return subsystem_; }

  // Controller plugging events join or leave; any other event is left alone (false).
  bool HandleEvent(const SDL_Event& event);
  // Reads every connected controller; call once a frame after the events.
  void Read();

  // The connected controllers, in the order they were plugged in.
  const std::vector<GamepadId>& connected() const { return order_; }
  std::size_t count() const { return order_.size(); }
  // Controllers that joined or left between the last two reads.
  const std::vector<GamepadId>& added() const { return added_; }
  const std::vector<GamepadId>& removed() const { return removed_; }

  // The controller's state at the last read; a disconnected state for an unknown id.
  const GamepadState& State(GamepadId id) const;
  // The controller's product name as SDL knows it; empty for an unknown id.
  std::string Name(GamepadId id) const;
  // Whether any of its buttons went down at the last read.
  bool PressedAnyButton(GamepadId id) const;

  // Claims: an unknown id is ignored; a new claim replaces the old one.
  void Claim(GamepadId id, int owner);
  void Release(GamepadId id) { Claim(id, kUnowned); }
  int OwnerOf(GamepadId id) const;
  std::optional<GamepadId> OwnedBy(int owner) const;
  // The first controller (in plugging order) that nobody owns and that pressed a
  // button at the last read.
  std::optional<GamepadId> UnownedPress() const;

  // Rumbles the controller at `strength` (0 to 1) for `milliseconds`; false when it is
  // not connected or cannot rumble.
  bool Rumble(GamepadId id, float strength, int milliseconds);

 private:
  struct Pad {
    GamepadId id = 0;
    _SDL_GameController* handle = nullptr;
    std::string name;
    GamepadState state;
    std::uint32_t held = 0;     // every SDL button, one bit each
    std::uint32_t pressed = 0;  // went down at the last read
    int owner = kUnowned;
  };

  void Open(int deviceIndex);
  void Close(GamepadId id);
  Pad* Find(GamepadId id);
  const Pad* Find(GamepadId id) const;

  bool subsystem_ = false;
  std::vector<Pad> pads_;
  std::vector<GamepadId> order_;
  std::vector<GamepadId> pendingAdded_;
  std::vector<GamepadId> pendingRemoved_;
  std::vector<GamepadId> added_;
  std::vector<GamepadId> removed_;
};

}  // namespace vq
