// The replicated layouts and remote calls of the vehicle's networked classes and of the
// heartbeat, as every device of the game expects them on the wire: variables in bit
// order with their encodings, calls in registration order with their arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LostConnection.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vq::WireType;

struct Call {
  std::string name;
  std::vector<WireType> arguments;
};
struct Layout {
  const char* className;
  vq::NetworkBehaviour* behaviour;
  std::vector<std::pair<std::string, WireType>> variables;
  std::vector<Call> calls;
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
       {{"CmdSyncShoot", {WireType::Bool}},
        {"CmdSyncInput", {WireType::Vec2}},
        {"CmdMakeDamage", {WireType::Object, WireType::Float, WireType::String}}},
       1 + 4 + 8},
      {"Health", &o.AddComponent<Health>(), {{"isDead", WireType::Bool}}, {{"CmdSyncState", {WireType::Bool}}}, 1},
      {"Revive",
       &o.AddComponent<Revive>(),
       {{"reviveTime", WireType::Float}},
       {{"CmdReviveTime", {}}, {"CmdResetReviveTime", {}}, {"CmdRegistreRevive", {WireType::Object}}},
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
    ASSERT_TRUE(l.behaviour->layoutValid());
    ASSERT_EQ(l.behaviour->syncVars().size(), l.variables.size());
    for (std::size_t i = 0; i < l.variables.size(); ++i) {
      EXPECT_EQ(l.behaviour->syncVars()[i]->bit(), static_cast<int>(i));
      EXPECT_EQ(l.behaviour->syncVars()[i]->name(), l.variables[i].first);
      EXPECT_EQ(l.behaviour->syncVars()[i]->type(), l.variables[i].second);
    }
    ASSERT_EQ(l.behaviour->remoteCalls().size(), l.calls.size());
    for (std::size_t i = 0; i < l.calls.size(); ++i) {
      const vq::RemoteCallMember& call = *l.behaviour->remoteCalls()[i];
      EXPECT_EQ(call.name(), l.calls[i].name);
      EXPECT_EQ(call.kind(), vq::RemoteCallKind::Command);
      const auto signature = call.signature();
      EXPECT_EQ(std::vector<WireType>(signature.begin(), signature.end()), l.calls[i].arguments) << call.name();
    }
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
