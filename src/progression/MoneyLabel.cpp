/*
 * Shows the wallet balance on a label, checking every frame but assigning the text only when it
 * differs.
 */
#include "progression/MoneyLabel.hpp"

#include <string>

#include "progression/WalletAccess.hpp"

namespace velquor {

void MoneyLabel::Update() {
  vq::Text* label = text.get();
  if (!label) return;
  const std::string amount = std::to_string(WalletMoney());
  if (label->text != amount) label->text = amount;
}

}  // namespace velquor
