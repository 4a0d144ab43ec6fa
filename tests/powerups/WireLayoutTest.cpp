// The power-up classes' layouts as every device expects them on the wire.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetWriter.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "powerups/PowerUps.hpp"
#include "powerups/PowerUpsHandler.hpp"
#include "support/WireLayout.hpp"

namespace velquor {
namespace {

using vq::RemoteCallKind;
using vq::WireType;

// Pins both the order in which the two flags are registered and the bytes they produce, so moving
// one declaration past the other in PowerUps fails here before two devices can disagree on which
// flag is which.
TEST(PowerUpWireLayout, ThePickupsFlagsInBitOrderAndTheSpawnerWithNothing) {
  vq::Device device;
  vq::Device::Scope scope(device);
  device.log().SetEcho(false);  // the bare spawner reports its empty table
  vq::GameObject& o = device.CreateObject("PowerUps");
  auto& pickup = o.AddComponent<PowerUps>();
  EXPECT_EQ(pickup.networkClassName(), "PowerUps");
  ASSERT_TRUE(pickup.layoutValid());
  // Asserted, not expected, because the next two lines index entries 0 and 1 and would read past
  // the end of a shorter list.
  ASSERT_EQ(pickup.syncVars().size(), 2u);
  EXPECT_EQ(pickup.syncVars()[0]->name(), "isAvailable");
  EXPECT_EQ(pickup.syncVars()[1]->name(), "startFlashing");
  vq::NetWriter initial;
  ASSERT_TRUE(pickup.Serialize(initial, true));
  // One byte for each flag in registration order: 1 is isAvailable, 0 is startFlashing. Swapped
  // flags would give {0, 1}.
  EXPECT_EQ(std::vector<std::uint8_t>(initial.bytes().begin(), initial.bytes().end()),
            (std::vector<std::uint8_t>{1, 0}))
      << "available and not flashing when it appears";
  EXPECT_TRUE(pickup.remoteCalls().empty());

  auto& spawner = device.CreateObject("PowerUpSpawner").AddComponent<PowerUpSpawner>();
  EXPECT_EQ(spawner.networkClassName(), "PowerUpSpawner");
  EXPECT_TRUE(spawner.syncVars().empty());
  EXPECT_TRUE(spawner.remoteCalls().empty());
  vq::NetWriter none;
  // With no sync variables Serialize must answer false and also write nothing, so the size is
  // checked beside the result.
  EXPECT_FALSE(spawner.Serialize(none, true));
  EXPECT_EQ(none.size(), 0u);
}

TEST(PowerUpWireLayout, TheHandlersSevenCommandsThenTwoRpcsWithTheirArguments) {
  vq::Device device;
  vq::Device::Scope scope(device);
  auto& handler = device.CreateObject("Vehicle").AddComponent<PowerUpsHandler>();
  EXPECT_EQ(handler.networkClassName(), "PowerUpsHandler");
  EXPECT_TRUE(handler.syncVars().empty());
  // Seven of the nine calls take a single object; only CmdSyncWeaponIndex, with an extra int, and
  // CmdInstantKill, with no argument, differ.
  const std::vector<WireType> object{WireType::Object};
  // The entries follow the handler's registration order, commands before RPCs. A rename, a move or
  // a changed argument type is a change to what devices exchange.
  vqtest::ExpectWireCalls(handler,
                          {
                              {"CmdSyncWeaponIndex", RemoteCallKind::Command, {WireType::Object, WireType::Int}},
                              {"CmdBomb", RemoteCallKind::Command, object},
                              {"CmdIceBomb", RemoteCallKind::Command, object},
                              {"CmdPoisonBomb", RemoteCallKind::Command, object},
                              {"CmdInstantKill", RemoteCallKind::Command, {}},
                              {"CmdSyncBehavior", RemoteCallKind::Command, object},
                              {"CmdPlaySound", RemoteCallKind::Command, object},
                              {"RpcBombParticle", RemoteCallKind::ClientRpc, object},
                              {"RpcPlaySound", RemoteCallKind::ClientRpc, object},
                          });
}

}  // namespace
}  // namespace velquor
