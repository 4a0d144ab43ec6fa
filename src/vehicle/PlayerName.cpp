#include "vehicle/PlayerName.hpp"

#include <algorithm>

#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/RectNode.hpp"

namespace velquor {

namespace {
const std::string kNoName;

// Characters, not bytes: a name in any script takes one glyph per code point.
std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}
}  // namespace

const std::string& PlayerName::shownName() const {
  const vq::NetString& name = playerName.value();
  return name ? *name : kNoName;
}

void PlayerName::Start() {
  if (isLocalPlayer()) {
    const std::string name = vq::PreferencesStore::Of(device()).GetString("PlayerName", kDefaultName);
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
      const float fits = static_cast<float>(CodePoints(name)) * static_cast<float>(label->fontSize) * kGlyphWidth;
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
  // The menu never sends no name at all (an empty one becomes "Player" there).
  if (!name) {
    device().log().Warning("CmdSendNameToServer: no name; the vehicle keeps \"{}\"", shownName());
    return;
  }
  playerName.Set(std::move(name));
}

std::string PlayerName::DisplayName() const {
  const vq::NetString& name = playerName.value();
  return name && !name->empty() ? *name : std::string(kDefaultName);
}

}  // namespace velquor
