/*
 * Runs the wallet component on a real device and preferences store, then checks the
 * kills-to-reward rounding by itself. Each wallet test loads a scene and steps one frame before
 * reading the amount, because a stored total replaces the scene's amount by that first frame. The
 * store and the live component must agree after a change, and the wallet must outlive a scene
 * change.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "support/TempFolder.hpp"
#include "progression/Money.hpp"
#include "round/RoundReward.hpp"

namespace velquor {
namespace {

namespace fs = std::filesystem;

// A device with a store in a fresh folder and a scene "Shop" that holds a wallet
// starting at 25.
struct WalletDevice : ::testing::Test {
  // The process id and test name give each test its own folder, so parallel runs don't share a
  // store.
  fs::path folder = vqtest::TestRunFolder() / ("velquor-wallet-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  vq::Device device;
  vq::Device::Scope scope{device};

  void SetUp() override {
    fs::remove_all(folder);
    device.Get<vq::PreferencesStore>().Open(folder);
    device.scenes().Register("Shop", [](vq::Device& d) { d.CreateObject("Wallet").AddComponent<Money>().money = 25; });
    device.scenes().Register("Elsewhere", [](vq::Device&) {});
  }
  void TearDown() override { fs::remove_all(folder); }
  vq::PreferencesStore& store() { return device.Get<vq::PreferencesStore>(); }
};

TEST_F(WalletDevice, AFreshInstallStartsAtTheSceneAmountAndStoresNothingUntilTheFirstChange) {
  device.scenes().Load("Shop");
  device.Step(1.0f / 60.0f);
  ASSERT_TRUE(Money::Instance());
  EXPECT_EQ(Money::Instance()->money, 25);
  EXPECT_FALSE(store().HasKey("Money"));
  Money::Instance()->ChangeValue(0);  // a reward of nothing still writes the total
  EXPECT_EQ(store().GetInt("Money", -1), 25);
  Money::Instance()->ChangeValue(-40);  // no bound: the garage checks before it spends
  EXPECT_EQ(Money::Instance()->money, -15);
  EXPECT_EQ(store().GetInt("Money", 0), -15);
}

TEST_F(WalletDevice, AStoredAmountWinsOverTheSceneAmountOnTheFirstFrame) {
  store().SetInt("Money", 310);
  device.scenes().Load("Shop");
  device.Step(1.0f / 60.0f);
  EXPECT_EQ(Money::Instance()->money, 310);
}

TEST_F(WalletDevice, LoadingTheSceneAgainKeepsTheSameWalletAndAmount) {
  device.scenes().Load("Shop");
  device.Step(1.0f / 60.0f);
  // The raw pointer is kept to compare identity. The Shop builder runs twice and sets 25 each
  // time, so 35 (25 + 10) shows that the first wallet won.
  Money* first = Money::Instance().get();
  first->ChangeValue(10);
  device.scenes().Load("Elsewhere");
  device.Step(1.0f / 60.0f);
  device.scenes().Load("Shop");
  device.Step(1.0f / 60.0f);
  EXPECT_EQ(Money::Instance().get(), first);
  EXPECT_EQ(device.FindComponents<Money>().size(), 1u);
  EXPECT_EQ(first->money, 35);
}

TEST(RoundReward, KillsDividedByTwoPointThreeRounded) {
  struct Case {
    int kills;
    int reward;
  };
  // The cases sit around the rounding points: 3 / 2.3 is 1.30 and gives 1, 4 / 2.3 is 1.74 and
  // gives 2, and 1000 / 2.3 is 434.78 and gives 435.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{5, 2}, Case{10, 4},
                        Case{23, 10}, Case{100, 43}, Case{115, 50}, Case{1000, 435}})
    EXPECT_EQ(RoundReward(c.kills), c.reward) << c.kills << " kills";
}

}  // namespace
}  // namespace velquor
