/*
 * Holds the player's balance in a single instance kept across scene loads, and stores every change
 * made through ChangeValue at once.
 */
#include "progression/Money.hpp"

#include "platform/runtime/Device.hpp"
#include "progression/Preferences.hpp"

namespace velquor {

vq::Ref<Money>& Money::Instance() { return vq::ClassInstance<Money>(); }

void Money::Awake() { vq::KeepFirstAcrossLoads(*this, Instance()); }

// The value money has before this call is the starting balance, used when nothing is stored yet.
void Money::Start() { money = Preferences::Of(device()).GetInt(prefs::kMoney, money); }

void Money::ChangeValue(int value) {
  money += value;
  Preferences::Of(device()).SetInt(prefs::kMoney, money);
}

}  // namespace velquor
