#pragma once
// Places, sizes and timings of the join screen: the server list, its entries, the
// add, edit and delete windows and the join warnings. Canvas units of the 1280 x 720
// reference, as in MenuLayout.hpp.
#include <glm/glm.hpp>

#include "MenuLayout.hpp"

namespace velquor::join {

inline constexpr const char* kServerEntryTemplate = "ServerEntry";

// The list inside the play panel, from the panel's top centre.
inline constexpr glm::vec2 kListPosition{0.0f, -80.0f};
inline constexpr glm::vec2 kListSize{480.0f, 300.0f};
inline constexpr float kRowHeight = 40.0f;
inline constexpr glm::vec2 kRowSize{460.0f, 36.0f};
inline constexpr glm::vec2 kHeaderSize{460.0f, 30.0f};
inline constexpr int kHeaderFontSize = 20;
inline constexpr int kEntryFontSize = 20;
inline constexpr glm::vec4 kEntryColour{0.2f, 0.45f, 0.8f, 1.0f};
inline constexpr glm::vec4 kHeaderColour{0.8f, 0.8f, 0.85f, 1.0f};
inline constexpr glm::vec2 kEntryNameSize{300.0f, 36.0f};  // a longer name ends with "…"
inline constexpr glm::vec2 kEntryPlayersSize{80.0f, 36.0f};
inline constexpr glm::vec2 kEditIconSize{56.0f, 30.0f};

// The add button beside Back, and the hint under the searching label (two lines).
inline constexpr glm::vec2 kAddButtonPosition{180.0f, 24.0f};  // from the panel's bottom centre
inline constexpr widgets::ButtonStyle kAddButton{{64.0f, 50.0f}, 30, {0.93f, 0.45f, 0.12f, 1.0f}, menu::kTextColour};
inline constexpr glm::vec2 kHintSize{460.0f, 48.0f};
inline constexpr int kHintFontSize = 18;
inline constexpr glm::vec4 kHintColour{1.0f, 0.85f, 0.4f, 1.0f};

// The windows: the add and edit windows have a name field and an address field, each
// under its label, and their buttons below; the version warning's message wraps.
inline constexpr glm::vec2 kWindowSize{560.0f, 440.0f};
inline constexpr glm::vec2 kFieldSize{400.0f, 52.0f};
inline constexpr int kFieldCharacterLimit = 64;
inline constexpr float kNameFieldY = 80.0f;  // from the window's middle
inline constexpr float kAddressFieldY = -10.0f;
inline constexpr float kFieldLabelDrop = 44.0f;  // a field's label, this far above its middle
inline constexpr glm::vec2 kFieldLabelSize{400.0f, 32.0f};
inline constexpr int kFieldLabelFontSize = 20;
inline constexpr float kWindowButtonY = -96.0f;
inline constexpr const char* kAddressPlaceholder = "192.168.1.20:7777";
inline constexpr glm::vec2 kVersionTextSize{500.0f, 200.0f};

// This host's own address: on the create screen and under the waiting banner.
inline constexpr glm::vec2 kHostAddressSize{500.0f, 40.0f};
inline constexpr int kHostAddressFontSize = 18;
// The same under the game's waiting banner, from the top centre.
inline constexpr glm::vec2 kWaitingAddressPosition{0.0f, -178.0f};
inline constexpr glm::vec4 kWaitingAddressColour{1.0f, 1.0f, 1.0f, 0.85f};

}  // namespace velquor::join
