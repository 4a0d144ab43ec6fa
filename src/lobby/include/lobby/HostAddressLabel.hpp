#pragma once
// This host's own addresses and game port, so players whose search finds nothing can
// type them in: on the create screen, and over the game while a hosted match waits
// for its players.
#include "platform/runtime/Component.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class HostAddressLabel : public vq::Component {
 public:
  vq::Ref<vq::Text> text;
  // In the game: shown only on the host of a multiplayer match until everyone is in.
  bool onlyWhileHostWaits = false;

  void OnEnable() override;
  void Update() override;

  static std::string AddressText(int port);
};

}  // namespace velquor
