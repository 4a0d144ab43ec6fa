// What a client refuses from a host whatever the wire allows: a spawn outside the
// world, a published position outside it, and negative leaderboard counts. Each is
// dropped with a line naming the reason, and the client's copy keeps its state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/net/NetWriter.hpp"
#include "support/GameInvariants.hpp"
#include "support/GameTestbed.hpp"
#include "support/GameTraffic.hpp"

namespace {

using vqtest::Bytes;
using vqtest::NetTestbed;

// An Update of one behaviour: u32 netId, u8 count = 1, u8 index, u16 length, then a
// delta block (the mask, then the set bits' values) written by `values`.
Bytes Update(std::uint32_t netId, int index, std::uint64_t mask, const std::function<void(vq::NetWriter&)>& values) {
  vq::NetWriter block;
  block.WriteMask(mask);
  values(block);
  vq::NetWriter payload;
  payload.WriteUInt32(netId);
  payload.WriteUInt8(1);
  payload.WriteUInt8(static_cast<std::uint8_t>(index));
  payload.WriteUInt16(static_cast<std::uint16_t>(block.size()));
  payload.WriteBytes(block.bytes());
  return vqtest::Frame(vq::MessageId::Update, payload.bytes());
}

TEST(HostileHost, AClientRefusesPosesOutsideTheWorldAndNegativeCounts) {
  NetTestbed bed(vqtest::GameTestbedOptions(1));
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(5);
  vq::Device& client = bed.client(0);
  const std::uint32_t hostVehicle = bed.LocalVehicle(bed.host())->netId();
  vq::GameObject& copy = NetTestbed::Find(client, hostVehicle)->gameObject();
  const int syncIndex = vqtest::BehaviourOfClass(copy, "SyncTransform")->behaviourIndex();
  const int statsIndex = vqtest::BehaviourOfClass(copy, "PlayerStats")->behaviourIndex();

  vq::NetWriter spawnPayload;
  spawnPayload.WriteUInt32(9000);
  spawnPayload.WriteUInt32(0);
  spawnPayload.WriteString(std::string("Normal"));
  spawnPayload.WriteVec3({0.0f, 0.0f, 1.0e6f});
  spawnPayload.WriteQuat({1, 0, 0, 0});
  spawnPayload.WriteUInt8(0);
  spawnPayload.WriteUInt8(0);

  const struct {
    const char* name;
    Bytes message;
    const char* logged;
  } cases[] = {
      {"a spawn far outside the world", vqtest::Frame(vq::MessageId::Spawn, spawnPayload.bytes()),
       "a position outside the world"},
      {"a published position far outside the world",
       Update(hostVehicle, syncIndex, 1,
              [](vq::NetWriter& w) {
                w.WriteVec3({2.0e5f, 0.0f, 0.0f});
              }),
       "outside its variable's bounds"},
      {"a negative kill count", Update(hostVehicle, statsIndex, 1, [](vq::NetWriter& w) { w.WriteInt(-5); }),
       "outside its variable's bounds"},
      {"a negative revive count", Update(hostVehicle, statsIndex, 4, [](vq::NetWriter& w) { w.WriteInt(INT_MIN); }),
       "outside its variable's bounds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq::Device::Scope scope(client);
    const std::uint64_t before = vqtest::StateHash(client);
    const std::size_t lines = client.log().entries().size();
    NetTestbed::Net(client).ReceiveOnClient(c.message);
    EXPECT_EQ(vqtest::StateHash(client), before);
    bool logged = false;
    for (std::size_t i = lines; i < client.log().entries().size(); ++i)
      logged = logged || client.log().entries()[i].text.find(c.logged) != std::string::npos;
    EXPECT_TRUE(logged) << "no line saying \"" << c.logged << "\"";
    EXPECT_EQ(vqtest::BrokenInvariant(client), "");
  }
  // A count within bounds still goes through.
  {
    vq::Device::Scope scope(client);
    NetTestbed::Net(client).ReceiveOnClient(
        Update(hostVehicle, statsIndex, 1, [](vq::NetWriter& w) { w.WriteInt(3); }));
  }
  EXPECT_EQ(vqtest::BehaviourOfClass(copy, "PlayerStats")
                ? static_cast<velquor::PlayerStats*>(vqtest::BehaviourOfClass(copy, "PlayerStats"))->kills.value()
                : -1,
            3);
}

}  // namespace
