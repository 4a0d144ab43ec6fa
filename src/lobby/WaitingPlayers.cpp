/*
 * Keeps the waiting banner alike on all devices: the server copies the player list's state into
 * two synced values, and the text and the hiding follow from those alone.
 */
#include "lobby/WaitingPlayers.hpp"

#include <string>

#include "lobby/Menu.hpp"
#include "core/PlayerList.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/LanguageManager.hpp"

namespace velquor {

void WaitingPlayers::Start() {
  // Server and client in one with a capacity of 1 is single player, with nobody to wait for.
  if (isServer() && isClient() && Menu::PlayersAmount() == 1) device().Destroy(gameObject());
}

void WaitingPlayers::Update() {
  if (isServer()) {
    if (PlayerList* roster = PlayerList::Instance().get()) {
      allPlayersJoined.Set(roster->allPlayersJoined.value());
      playersAmount.Set(fmt::format("({}/{})", roster->players.size(), Menu::PlayersAmount()));
    }
  }
  if (allPlayersJoined.value() && !isHideAnimationPlayed) {
    // Update goes on running during the second before the removal; the flag keeps it from
    // triggering the animation again.
    isHideAnimationPlayed = true;
    if (vq::Animator* a = animator.get()) a->SetTrigger("Disappear");
    device().Destroy(gameObject(), 1.0f);
  }
  if (vq::Text* label = text.get()) {
    std::string waiting;
    if (LanguageManager* languages = LanguageManager::Instance().get())
      waiting = languages->GetTranslation("menu_wait");
    // The count comes off the wire: show it as it is, never as markup.
    label->SetLiteralText(fmt::format("{} {}", waiting, playersAmount.value().value_or("")));
  }
}

}  // namespace velquor
