#pragma once
// The player's name on a label above the vehicle, facing the way the camera looks.
// Labels keep clear of each other and of the window's sides: the name of a vehicle
// in view slides in from a side it would cross, and a name that would cover the name
// of a vehicle earlier in the roster rises above it (vehicles side by side at a
// revive, four at a start).
// The owning device sends the stored name ("PlayerName", "Player" when none) once, on
// the vehicle's first frame; the host's copy hands it to every device. The host takes
// one name per vehicle from its device, bounded (BoundName) before it is kept or
// sent on: a second name, or none at all, is refused as no honest device sends it.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class PlayerName : public vq::NetworkBehaviour {
  void OnCmdSendNameToServer(vq::NetString name);

 public:
  static constexpr const char* kDefaultName = "Player";
  // The longest name kept, in characters: what the label and the leaderboard show.
  static constexpr std::size_t kMaxNameCharacters = 24;
  // The panel behind the name is this much wider than the name's rectangle.
  static constexpr float kPanelMargin = 12.0f;
  // The label's rectangle fits its text, as a content-size fitter would: this many
  // font sizes per character (DejaVu Sans, the label's font, averages a little over
  // half its size per glyph; the rest is room for the wider letters).
  static constexpr float kGlyphWidth = 0.68f;

  std::string_view networkClassName() const override { return "PlayerName"; }

  // Template settings.
  vq::Ref<vq::GameObject> canvas;
  vq::Ref<vq::Text> nameText;
  vq::Ref<vq::UiImage> textBackground;
  // The widest the name's rectangle grows (canvas units; 0: no bound). A longer name
  // is cut there by the label, which ends it with an ellipsis.
  float maxNameWidth = 0.0f;

  vq::SyncVar<vq::NetString> playerName{*this, 0, "playerName"};

  VQ_COMMAND(PlayerName, CmdSendNameToServer);

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // Where the label showed this frame, in screen pixels (lower left, upper right);
  // empty when the vehicle was out of view or there is no camera.
  struct ScreenRect {
    glm::vec2 low{0.0f}, high{0.0f};
    bool shown = false;
  };
  const ScreenRect& shownRect() const { return shownRect_; }
  // The gap kept between labels and to the window's sides, in pixels.
  static constexpr float kLabelGap = 4.0f;

  // A name as the game keeps and shows it: invalid UTF-8 replaced, cut at a character
  // boundary to kMaxNameCharacters, and "Player" when nothing is left.
  static std::string BoundName(std::string_view name);

  // The name as shown: the empty text for a name not yet known.
  const std::string& shownName() const;
  // The name for boards and reports: the replicated name, "Player" while none is known.
  std::string DisplayName() const;

 private:
  void PlaceLabel();

  vq::Ref<vq::Camera> mainCamera;
  glm::vec3 labelHome_{0.0f};  // the label's place on the vehicle, as the template put it
  ScreenRect shownRect_;
  // Host: the connection whose name this vehicle took (none yet). A device that comes
  // back after a drop, on a new connection, names its vehicle again.
  vq::ConnectionId namedBy_ = vq::kNoConnection;
};

}  // namespace velquor
