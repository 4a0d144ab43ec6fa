#include "vehicle/PlayerName.hpp"

#include <algorithm>

#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/PeerText.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/RectNode.hpp"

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
