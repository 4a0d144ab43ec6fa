#include "vehicle/PlayerName.hpp"

#include <algorithm>

#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/PeerText.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "core/PlayerList.hpp"
#include "platform/ui/RectNode.hpp"
#include "vehicle/Player.hpp"

namespace velquor {

namespace {
const std::string kNoName;
}  // namespace

std::string PlayerName::BoundName(std::string_view name) {
  std::string bounded = vq::ValidUtf8(name, kMaxNameCharacters);
  return bounded.empty() ? std::string(kDefaultName) : bounded;
}

const std::string& PlayerName::shownName() const {
  const vq::NetString& name = playerName.value();
  return name ? *name : kNoName;
}

void PlayerName::Start() {
  if (isLocalPlayer()) {
    // Bounded here too: on the host this copy is the one every device receives.
    const std::string name = BoundName(vq::PreferencesStore::Of(device()).GetString("PlayerName", kDefaultName));
    playerName.Set(name);
    CmdSendNameToServer(name);
  }
  mainCamera = vq::Camera::Main(device());
  if (const vq::GameObject* labelCanvas = canvas.get()) labelHome_ = labelCanvas->transform().localPosition();
}

void PlayerName::LateUpdate() { PlaceLabel(); }

void PlayerName::PlaceLabel() {
  shownRect_.shown = false;
  vq::GameObject* labelCanvas = canvas.get();
  const vq::Camera* camera = mainCamera.get();
  const vq::UiImage* panel = textBackground.get();
  const vq::RectNode* panelRect = panel ? panel->rect() : nullptr;
  if (!labelCanvas || !camera || !panelRect) return;
  vq::Transform& label = labelCanvas->transform();
  const vq::Transform* holder = label.parent();
  const glm::vec3 home = holder ? holder->TransformPoint(labelHome_) : labelHome_;
  label.SetPosition(home);
  const vq::CameraProjection view = camera->Projection();
  const glm::vec3 vehicleOnScreen = view.WorldToScreenPoint(transform().position());
  const glm::vec3 centre = view.WorldToScreenPoint(home);
  const glm::vec2 window = vq::Camera::ViewportSize(device());
  if (vehicleOnScreen.z <= camera->nearClip || centre.z <= camera->nearClip || vehicleOnScreen.x < 0.0f ||
      vehicleOnScreen.y < 0.0f || vehicleOnScreen.x > window.x || vehicleOnScreen.y > window.y)
    return;
  // Pixels a world unit at the label's depth, and the label's half size in pixels.
  const glm::vec3 right = camera->transform().right(), up = camera->transform().up();
  const float pixelsPerUnit = glm::length(glm::vec2(view.WorldToScreenPoint(home + right)) - glm::vec2(centre));
  if (pixelsPerUnit <= 0.0f) return;
  const float unitsPerCanvasUnit = label.localScale().x;
  const glm::vec2 half = panelRect->sizeDelta * (0.5f * unitsPerCanvasUnit * pixelsPerUnit);
  glm::vec2 at(centre);
  // In from the sides (a label wider than the window keeps its left side in).
  at.x = std::min(at.x, window.x - kLabelGap - half.x);
  at.x = std::max(at.x, kLabelGap + half.x);
  // Above the names placed before it that it would cover.
  if (const PlayerList* roster = PlayerList::Instance().get()) {
    // Each pass lifts it over what it still covers; lifts only go up, so it settles
    // within one pass a name before it (and the bound holds whatever the rounding).
    bool moved = true;
    for (std::size_t pass = 0; moved && pass <= roster->players.size(); ++pass) {
      moved = false;
      for (const vq::Ref<Player>& ref : roster->players) {
        const Player* other = ref.get();
        if (!other || &other->gameObject() == &gameObject()) break;  // only those before this one
        const PlayerName* name = other->gameObject().GetComponent<PlayerName>();
        if (!name || !name->shownRect_.shown) continue;
        const ScreenRect& r = name->shownRect_;
        const bool overlaps = at.x - half.x < r.high.x + kLabelGap && at.x + half.x > r.low.x - kLabelGap &&
                              at.y - half.y < r.high.y + kLabelGap && at.y + half.y > r.low.y - kLabelGap;
        const float above = r.high.y + kLabelGap + half.y;
        if (!overlaps || above <= at.y) continue;
        at.y = above;
        moved = true;
      }
    }
  }
  const glm::vec2 shift = at - glm::vec2(centre);
  if (shift != glm::vec2(0.0f)) label.SetPosition(home + (right * shift.x + up * shift.y) / pixelsPerUnit);
  shownRect_ = {at - half, at + half, true};
}

void PlayerName::Update() {
  vq::Text* label = nameText.get();
  if (label) {
    const std::string& name = shownName();
    if (label->text != name) label->text = name;
    if (vq::RectNode* rect = label->rect()) {
      const float fits =
          static_cast<float>(vq::CountCharacters(name)) * static_cast<float>(label->fontSize) * kGlyphWidth;
      rect->sizeDelta.x = maxNameWidth > 0.0f ? std::min(fits, maxNameWidth) : fits;
    }
  }
  if (vq::UiImage* panel = textBackground.get())
    if (vq::RectNode* panelRect = panel->rect())
      if (const vq::RectNode* textRect = label ? label->rect() : nullptr)
        panelRect->sizeDelta.x = textRect->sizeDelta.x + kPanelMargin;
  if (vq::GameObject* labelCanvas = canvas.get())
    if (const vq::Camera* camera = mainCamera.get())
      labelCanvas->transform().SetRotation(vq::LookRotation(camera->transform().forward()));
}

void PlayerName::OnCmdSendNameToServer(vq::NetString name) {
  // A device names its vehicle once, on its first frame, and never sends no name at
  // all (an empty one becomes "Player" in the menu).
  const vq::NetworkIdentity* id = identity();
  const vq::ConnectionId sender = id ? id->ownerConnection() : vq::kNoConnection;
  if (!name) {
    RefuseCommand("no name");
    return;
  }
  if (namedBy_ != vq::kNoConnection && namedBy_ == sender) {
    RefuseCommand("the vehicle is named already");
    return;
  }
  namedBy_ = sender;
  playerName.Set(BoundName(*name));
}

std::string PlayerName::DisplayName() const {
  const vq::NetString& name = playerName.value();
  return name && !name->empty() ? *name : std::string(kDefaultName);
}

}  // namespace velquor
