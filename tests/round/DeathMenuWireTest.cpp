// The round-over screen on the wire: its two flags, in this order, and nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "platform/net/NetWriter.hpp"
#include "platform/runtime/Device.hpp"
#include "round/DeathMenu.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

TEST(DeathMenuWire, TwoFlagsInBitOrderAndNoCalls) {
  vq::Device device;
  vq::Device::Scope scope(device);
  device.Get<vq::PreferencesStore>().Open(vqtest::FreshPreferencesFolder());  // Home reads the cloud switch
  auto& menu = device.CreateObject("DeathMenu").AddComponent<DeathMenu>();
  EXPECT_EQ(menu.networkClassName(), "DeathMenu");
  ASSERT_TRUE(menu.layoutValid());
  ASSERT_EQ(menu.syncVars().size(), 2u);
  EXPECT_EQ(menu.syncVars()[0]->name(), "isAllDead");
  EXPECT_EQ(menu.syncVars()[1]->name(), "disconnect");
  for (int bit = 0; bit < 2; ++bit) {
    EXPECT_EQ(menu.syncVars()[static_cast<std::size_t>(bit)]->bit(), bit);
    EXPECT_EQ(menu.syncVars()[static_cast<std::size_t>(bit)]->type(), vq::WireType::Bool);
  }
  EXPECT_TRUE(menu.remoteCalls().empty());
  vq::NetWriter initial;
  EXPECT_TRUE(menu.Serialize(initial, true));
  EXPECT_EQ(initial.size(), 2u);
  // Home on this device: the mask, then the one changed flag.
  menu.Home();
  vq::NetWriter delta;
  EXPECT_TRUE(menu.Serialize(delta, false));
  const std::vector<std::uint8_t> expected{0b10, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<std::uint8_t>(delta.bytes().begin(), delta.bytes().end()), expected);
}

}  // namespace
}  // namespace velquor
