#pragma once
// The menu's side of a refused join: the reason the host gave travels across the
// scene change (JoinRefusal), and on the menu's first frame the matching warning
// shows once and the join screen opens again with the search running. The server
// list shows the same warnings before it tries a join.
#include <string>
#include <string_view>

#include "core/JoinRefusal.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class DisconnectException : public vq::Component {
 public:
  using Exceptions = velquor::Exceptions;

  // Scene settings.
  vq::Ref<vq::GameObject> gameVersionWarning;
  vq::Ref<vq::Text> gameVersionText;
  vq::Ref<vq::GameObject> gameFullWarning;

  static vq::Ref<DisconnectException>& Instance();
  // The reason of the last refused join and the host's version with it (per device).
  static Exceptions& Exception() { return JoinRefusal::Current().exception; }
  static std::string& Version() { return JoinRefusal::Current().version; }

  // "popup_gv" + this device's version + line feed + "popup_ttct" + the host's.
  static std::string GameVersionMessage(std::string_view hostVersion);

  void Awake() override;
  void Start() override;

  void ShowGameVersion(std::string_view hostVersion);
  void ShowGameFull();
  // Escape or B: closes a shown warning; false when none was shown.
  bool CloseWarning();
};

}  // namespace velquor
