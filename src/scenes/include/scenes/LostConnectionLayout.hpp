#pragma once
// The heartbeat object of the game scene and its wifi-error icon.
#include <glm/glm.hpp>

namespace velquor::heartbeat {

inline constexpr const char* kObjectName = "LostConnection";
// Seconds between two heartbeats on the wire: well under the 2 seconds of silence
// after which a device counts as disconnected.
inline constexpr float kSyncInterval = 0.1f;
inline constexpr int kCanvasOrder = 20;  // above the heads-up display and the sticks
// The wifi-error icon below the top centre. It sits with the
// "Reconnecting..." notice, outside the networked heartbeat (which a reconnecting
// client holds inactive), so it stays on screen while the device reconnects.
inline constexpr glm::vec2 kIconPosition{0.0f, -96.0f};
inline constexpr glm::vec2 kIconSize{64.0f, 64.0f};
inline constexpr const char* kIconSprite = "wifi";

// "Reconnecting..." below the icon while the device tries to get back to its host.
inline constexpr const char* kReconnectingName = "Reconnecting";
inline constexpr const char* kReconnectingTextId = "game_reconnecting";
inline constexpr glm::vec2 kReconnectingPosition{0.0f, -164.0f};
inline constexpr glm::vec2 kReconnectingSize{420.0f, 48.0f};
inline constexpr int kReconnectingFontSize = 30;

}  // namespace velquor::heartbeat
