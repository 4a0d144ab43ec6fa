#pragma once
// The player's wallet: one amount of money for the whole run, kept under "Money" in
// the preferences store. The first wallet of a run stays across scene loads; a later
// copy (the menu scene loaded again) removes itself. Rewards are paid in and prices
// taken out with ChangeValue, which stores the new total at once.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

class Money : public vq::Component {
 public:
  // A new wallet's amount, for a device that has never stored one (a scene may set
  // another before the wallet wakes).
  static constexpr int kNewWalletMoney = 0;
  int money = kNewWalletMoney;

  static vq::Ref<Money>& Instance();

  void Awake() override;
  void Start() override;

  // Adds `value` (negative to spend; callers that spend check the balance first) and
  // stores the total, even when `value` is 0.
  void ChangeValue(int value);
};

}  // namespace velquor
