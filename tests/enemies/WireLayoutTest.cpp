// The match state's, the spawner's and the enemy's layouts as every device expects
// them on the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/GameState.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/runtime/Device.hpp"
#include "support/WireLayout.hpp"

namespace velquor {
namespace {

using vq::WireType;

// All three behaviours sit on one object, and one loop holds each to its row. Since the variables
// are listed in bit order, reordering them in a class breaks its row here.
TEST(WaveWireLayout, VariablesInBitOrderAndTheEnemysOneRpc) {
  vq::Device device;
  vq::Device::Scope scope(device);
  vq::GameObject& o = device.CreateObject("Match");
  const struct {
    const char* className;
    vq::NetworkBehaviour* behaviour;
    std::vector<std::pair<std::string, WireType>> variables;
    // A full write carries the values without a mask. Int and Float take 4 bytes and Bool takes 1,
    // so GameState comes to 13 and EnemyAI to 6.
    std::size_t initialBytes;
  } layouts[] = {
      {"GameState",
       &o.AddComponent<GameState>(),
       {{"waves", WireType::Int},
        {"enemies", WireType::Int},
        {"instantKill", WireType::Bool},
        {"killTime", WireType::Float}},
       4 + 4 + 1 + 4},
      {"EnemyAI",
       &o.AddComponent<EnemyAI>(),
       {{"health", WireType::Float}, {"isFrozen", WireType::Bool}, {"isPoison", WireType::Bool}},
       4 + 1 + 1},
      {"EnemySpawner", &o.AddComponent<EnemySpawner>(), {}, 0},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.className);
    EXPECT_EQ(l.behaviour->networkClassName(), l.className);
    vqtest::ExpectWireVariables(*l.behaviour, l.variables);
    vq::NetWriter initial;
    // Serialize returns whether it wrote anything, so the spawner, having no variables, must
    // return false and leave the writer empty.
    EXPECT_EQ(l.behaviour->Serialize(initial, true), !l.variables.empty());
    EXPECT_EQ(initial.size(), l.initialBytes);
  }
  vqtest::ExpectWireCalls(*o.GetComponent<EnemyAI>(),
                          {{"RpcEnemyState", vq::RemoteCallKind::ClientRpc, {WireType::Int}}});
}

// Bits 1 and 3 set: the mask, then enemies and killTime, and nothing of bits 0 and 2.
TEST(WaveWireLayout, AMatchStateDeltaCarriesOnlyTheChangedVariables) {
  vq::Device device;
  vq::Device::Scope scope(device);
  auto& state = device.CreateObject("GameState").AddComponent<GameState>();
  state.enemies.Set(7);
  state.killTime.Set(1.5f);
  EXPECT_EQ(state.dirtyMask(), 0b1010u);
  vq::NetWriter delta;
  EXPECT_TRUE(state.Serialize(delta, false));
  // Sixteen bytes: an 8-byte mask, low byte first, then the int 7 in 4 bytes, then 4 bytes held at
  // zero for the float.
  std::vector<std::uint8_t> expected{0b1010, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
  const float killTime = 1.5f;
  // Offset 12 is 8 bytes of mask plus 4 of enemies. The float is copied as this machine stores it,
  // so the wire must use the same byte order.
  std::memcpy(expected.data() + 12, &killTime, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(delta.bytes().begin(), delta.bytes().end()), expected);
}

}  // namespace
}  // namespace velquor
