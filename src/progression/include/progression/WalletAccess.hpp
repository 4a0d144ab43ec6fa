#pragma once
// The wallet as the garage and the cloud save reach it: through the run's `Money`
// when it exists (the menu and game scenes hold one), else straight through its
// "Money" preference, so a panel used without a wallet object still sees the stored
// amount and keeps it in step.
namespace velquor {

// `Money.Instance.money`.
int WalletMoney();
// `Money.Instance.ChangeValue(value)`: adds `value` and stores the new amount.
void ChangeWalletMoney(int value);
// The cloud restore: sets the amount directly and stores it.
void SetWalletMoney(int amount);

}  // namespace velquor
