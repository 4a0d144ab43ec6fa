/*
 * Writes this device's IPv4 addresses and the game port into a label when it is enabled. With
 * onlyWhileHostWaits set, it then shows the text only while a multiplayer host still waits for
 * players.
 */
#include "lobby/HostAddressLabel.hpp"

#include "core/MatchCapacity.hpp"
#include "core/PlayerList.hpp"
#include "platform/net/LocalAddresses.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/LanguageManager.hpp"

namespace velquor {

namespace {
constexpr std::size_t kMostAddressesShown = 3;
}

// With five addresses the first three are listed, separated by commas; with none, only the
// translated caption remains.
std::string HostAddressLabel::AddressText(int port) {
  std::string line = LanguageManager::Translate("menu_youraddress");
  const std::vector<std::string> addresses = vq::LocalIpv4Addresses();
  for (std::size_t i = 0; i < addresses.size() && i < kMostAddressesShown; ++i)
    line += fmt::format("{}{}:{}", i == 0 ? " " : ", ", addresses[i], port);
  return line;
}

// The interfaces are read when the label shows, not every frame.
void HostAddressLabel::OnEnable() {
  if (vq::Text* label = text.get()) label->text = AddressText(vq::NetworkManager::Of(device()).settings.port);
}

void HostAddressLabel::Update() {
  if (!onlyWhileHostWaits) return;
  vq::Text* label = text.get();
  if (!label) return;
  const PlayerList* roster = PlayerList::Instance().get();
  const bool waiting = vq::NetworkManager::Of(device()).serverActive() && MatchCapacity() > 1 && roster &&
                       !roster->allPlayersJoined.value();
  // Only the text component is switched, not its object, and only when the state changes.
  if (label->enabled() != waiting) label->SetEnabled(waiting);
}

}  // namespace velquor
