#pragma once
// A label that shows the wallet's amount, kept up to date every frame (the menu's
// main screen shows it beside a coin).
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class MoneyLabel : public vq::Component {
 public:
  vq::Ref<vq::Text> text;

  void Update() override;
};

}  // namespace velquor
