// The replicated layouts and remote calls of the vehicle's networked classes and of the
// heartbeat, as every device of the game expects them on the wire: variables in bit
// order with their encodings, calls in registration order with their arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LostConnection.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/runtime/Device.hpp"
#include "support/WireLayout.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vq::WireType;
constexpr vq::RemoteCallKind kCommand = vq::RemoteCallKind::Command;

struct Layout {
  const char* className;
  vq::NetworkBehaviour* behaviour;
  std::vector<std::pair<std::string, WireType>> variables;
  std::vector<vqtest::WireCall> calls;
  std::size_t initialBytes;
};

TEST(WireLayout, EachClassReplicatesAndCallsAsTheGameExpects) {
  vq::Device device;
  vq::Device::Scope scope(device);
  vq::GameObject& o = device.CreateObject("Vehicle");
  const Layout layouts[] = {
      {"Shoot",
       &o.AddComponent<Shoot>(),
       {{"shoot", WireType::Bool}, {"weaponIndex", WireType::Int}, {"syncInput", WireType::Vec2}},
       {{"CmdSyncShoot", kCommand, {WireType::Bool}},
        {"CmdSyncInput", kCommand, {WireType::Vec2}},
        {"CmdMakeDamage", kCommand, {WireType::Object, WireType::Float, WireType::String}}},
       1 + 4 + 8},
      {"Health",
       &o.AddComponent<Health>(),
       {{"isDead", WireType::Bool}},
       {{"CmdSyncState", kCommand, {WireType::Bool}}},
       1},
      {"Revive",
       &o.AddComponent<Revive>(),
       {{"reviveTime", WireType::Float}},
       {{"CmdReviveTime", kCommand, {}},
        {"CmdResetReviveTime", kCommand, {}},
        {"CmdRegistreRevive", kCommand, {WireType::Object}}},
       4},
      {"PlayerStats",
       &o.AddComponent<PlayerStats>(),
       {{"kills", WireType::Int}, {"downs", WireType::Int}, {"revives", WireType::Int}},
       {},
       12},
      {"LostConnection", &o.AddComponent<LostConnection>(), {{"timeOut", WireType::Float}}, {}, 4},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.className);
    EXPECT_EQ(l.behaviour->networkClassName(), l.className);
    vqtest::ExpectWireVariables(*l.behaviour, l.variables);
    vqtest::ExpectWireCalls(*l.behaviour, l.calls);
    // The initial state: every variable in bit order, no mask.
    vq::NetWriter initial;
    EXPECT_TRUE(l.behaviour->Serialize(initial, true));
    EXPECT_EQ(initial.size(), l.initialBytes);
  }
}

// A delta carries the whole mask, then only the changed variables in bit order.
TEST(WireLayout, ADeltaOfTheCountersCarriesTheMaskAndTheChangedOnesOnly) {
  vq::Device device;
  vq::Device::Scope scope(device);
  auto& stats = device.CreateObject("Vehicle").AddComponent<PlayerStats>();
  stats.kills.Set(3);
  stats.revives.Set(1);
  EXPECT_EQ(stats.dirtyMask(), 0b101u);
  vq::NetWriter delta;
  EXPECT_TRUE(stats.Serialize(delta, false));
  ASSERT_EQ(delta.size(), 8u + 4u + 4u);
  const std::vector<std::uint8_t> expected{0b101, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(delta.bytes().begin(), delta.bytes().end()), expected);
}

}  // namespace
}  // namespace velquor
