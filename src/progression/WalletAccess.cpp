#include "progression/WalletAccess.hpp"

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"

namespace velquor {

namespace {
constexpr const char* kMoneyKey = "Money";
constexpr int kStartMoney = 0;  // the wallet's amount before anything is stored
vq::PreferencesStore& Store() { return vq::PreferencesStore::Of(vq::Device::Current()); }
}  // namespace

int WalletMoney() { return Store().GetInt(kMoneyKey, kStartMoney); }

void ChangeWalletMoney(int value) { Store().SetInt(kMoneyKey, WalletMoney() + value); }

void SetWalletMoney(int amount) { Store().SetInt(kMoneyKey, amount); }

}  // namespace velquor
