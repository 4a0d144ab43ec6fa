#pragma once
// The wallet as the garage and the cloud save reach it. Until the wallet (`Money`)
// is part of the game, its amount is the "Money" preference itself, read and written
// here and nowhere else, so the wallet takes over in these three calls.
namespace velquor {

// `Money.Instance.money`.
int WalletMoney();
// `Money.Instance.ChangeValue(value)`: adds `value` and stores the new amount.
void ChangeWalletMoney(int value);
// The cloud restore: sets the amount directly and stores it.
void SetWalletMoney(int amount);

}  // namespace velquor
