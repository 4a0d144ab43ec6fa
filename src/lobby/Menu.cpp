#include "lobby/Menu.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
struct MenuStatics {
  // A game scene started without the menu (tests, the headless host) is single player.
  int playersAmount = 1;
};
}  // namespace

int& Menu::PlayersAmount() { return vq::Device::Current().Get<MenuStatics>().playersAmount; }

}  // namespace velquor
