#include "progression/WalletAccess.hpp"

#include "platform/runtime/Device.hpp"
#include "progression/Money.hpp"
#include "progression/Preferences.hpp"

namespace velquor {

namespace {
Preferences& Store() { return Preferences::Of(vq::Device::Current()); }
}  // namespace

int WalletMoney() {
  if (Money* wallet = Money::Instance().get()) return wallet->money;
  // Without a wallet object (the menu and game scenes always hold one) the default is
  // a new wallet's.
  return Store().GetInt(prefs::kMoney, Money::kNewWalletMoney);
}

void ChangeWalletMoney(int value) {
  if (Money* wallet = Money::Instance().get()) return wallet->ChangeValue(value);
  Store().SetInt(prefs::kMoney, WalletMoney() + value);
}

void SetWalletMoney(int amount) {
  if (Money* wallet = Money::Instance().get()) return wallet->ChangeValue(amount - wallet->money);
  Store().SetInt(prefs::kMoney, amount);
}

}  // namespace velquor
