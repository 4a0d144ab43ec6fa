/*
 * Shows the warnings for a failed join, one for a differing game version and one for a full game,
 * and closes them again. The reason waits in Exception() until Start, which shows the matching
 * popup, walks the menu back to the join screen and resets the reason to None, so that it is
 * handled once.
 */
#include "lobby/DisconnectException.hpp"

#include "lobby/Menu.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/LanguageManager.hpp"

namespace velquor {

vq::Ref<DisconnectException>& DisconnectException::Instance() { return vq::ClassInstance<DisconnectException>(); }

void DisconnectException::Awake() { Instance() = this; }

std::string DisconnectException::GameVersionMessage(std::string_view hostVersion) {
  std::string message = LanguageManager::Translate("popup_gv");
  message += vq::ApplicationInfo::Version();
  message += '\n';
  message += LanguageManager::Translate("popup_ttct");
  message += hostVersion;
  return message;
}

void DisconnectException::ShowGameVersion(std::string_view hostVersion) {
  if (vq::GameObject* popup = gameVersionWarning.get()) popup->SetActive(true);
  if (vq::Text* text = gameVersionText.get()) text->text = GameVersionMessage(hostVersion);
}

void DisconnectException::ShowGameFull() {
  if (vq::GameObject* popup = gameFullWarning.get()) popup->SetActive(true);
}

bool DisconnectException::CloseWarning() {
  // One call closes at most one popup, the version warning first. The result tells Menu::GoBack()
  // whether this step back is already used up.
  for (const vq::Ref<vq::GameObject>* popup : {&gameVersionWarning, &gameFullWarning})
    if (vq::GameObject* o = popup->get(); o && o->activeSelf()) {
      o->SetActive(false);
      return true;
    }
  return false;
}

void DisconnectException::Start() {
  if (Exception() == Exceptions::None) return;
  if (Exception() == Exceptions::GameFull) ShowGameFull();
  if (Exception() == Exceptions::GameVersion) ShowGameVersion(Version());
  // Back to the join screen, which starts the search again.
  if (Menu* menu = Menu::Instance().get()) {
    // Each of these calls raises the menu's index by one, and Menu::Back() later counts down
    // through the same screens.
    menu->Play();
    menu->Multiplayer();
    menu->Join();
  }
  Exception() = Exceptions::None;
}

}  // namespace velquor
