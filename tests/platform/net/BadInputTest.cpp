// Messages that fail to decode are dropped with one line naming the reason; the
// connection and every other object carry on.
#include <gtest/gtest.h>

#include <functional>

#include "support/NetSampleBehaviours.hpp"
#include "support/NetTestbed.hpp"

namespace {

using vqtest::NetTestbed;
using vqtest::TestShoot;
using vqtest::TestState;
using Bytes = std::vector<std::uint8_t>;

// Hands hand-made packets straight to the receiving side of a client and of the host, and checks
// that each is dropped with one log line and no change of state. Message frames a payload as an id
// byte, a 16-bit length and the bytes, writing the payload first because its size goes ahead of
// it; cases that break the framing itself give raw bytes instead. The fixture looks up the live
// ids that the packets need. One testbed serves a whole table, so after each case
// ExpectStillWorking sends real traffic both ways before the next.
Bytes Message(vq::MessageId id, const std::function<void(vq::NetWriter&)>& body) {
  vq::NetWriter payload;
  body(payload);
  vq::NetWriter packet;
  packet.WriteUInt8(static_cast<std::uint8_t>(id));
  packet.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  packet.WriteBytes(payload.bytes());
  return Bytes(packet.bytes().begin(), packet.bytes().end());
}

// Members are public because the packet builders reach them through a const BadInput&, which
// protected access from a test's derived class would not allow.
class BadInput : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(bed_.StartAll());
    state_ = bed_.host().FindComponent<TestState>()->netId();
    stateIndex_ = 0;
    // Ids are read from the running devices, so this has to follow StartAll. The client's id for
    // its vehicle also finds that vehicle on the host.
    clientVehicle_ = bed_.LocalVehicle(bed_.client(0))->netId();
    otherVehicle_ = bed_.LocalVehicle(bed_.client(1))->netId();
    auto& net = bed_.Net(bed_.host());
    // Finds the host's connection for client 0 by the vehicle its player has. Connections without
    // a player are passed over.
    for (auto c : net.connections())
      if (net.playerOf(c) && net.playerOf(c)->netId() == clientVehicle_) clientConnection_ = c;
    shootIndex_ =
        static_cast<std::uint8_t>(NetTestbed::FindBehaviour<TestShoot>(bed_.host(), clientVehicle_)->behaviourIndex());
  }

  // The device still works after the bad message: a real change and a real command
  // both go through.
  void ExpectStillWorking(const char* name) {
    TestState& hostState = *bed_.host().FindComponent<TestState>();
    // One more than the current value, so each call waits for a number not seen before and an
    // earlier case's result cannot satisfy it. With enemies at 4, both the variable and the
    // input's x must arrive as 5.
    const int next = hostState.enemies.value() + 1;
    {
      // All devices share this process, so each action runs with its own device current, and the
      // scope closes before the testbed steps them all.
      vq::Device::Scope scope(bed_.host());
      hostState.enemies.Set(next);
    }
    TestShoot& shoot = *bed_.LocalVehicle(bed_.client(0))->gameObject().GetComponent<TestShoot>();
    {
      vq::Device::Scope scope(bed_.client(0));
      shoot.CmdSyncInput({static_cast<float>(next), 0.0f});
    }
    // Both directions must have arrived at the same moment: the host's variable on the client, and
    // the client's command on the host's copy of its vehicle.
    EXPECT_TRUE(bed_.StepUntil(
        [&] {
          return bed_.client(0).FindComponent<TestState>()->enemies.value() == next &&
                 NetTestbed::FindBehaviour<TestShoot>(bed_.host(), clientVehicle_)->syncInput.value().x ==
                     static_cast<float>(next);
        },
        30))
        << name;
  }

  // Two clients, so that one can send a command for a vehicle that belongs to the other.
  NetTestbed bed_{{.clients = 2}};
  std::uint32_t state_ = 0;
  std::uint8_t stateIndex_ = 0;
  std::uint32_t clientVehicle_ = 0;
  std::uint32_t otherVehicle_ = 0;
  std::uint8_t shootIndex_ = 0;
  vq::ConnectionId clientConnection_ = vq::kNoConnection;
};

// The packet is a function of the fixture, since it needs ids known only at run time. The logged
// text is just a part of the expected line.
struct Case {
  const char* name;
  std::function<Bytes(const BadInput&)> packet;
  const char* logged;
};

std::uint32_t CallId(const char* cls, const char* name) { return vq::RemoteCallRegistry::IdOf(cls, name); }

TEST_F(BadInput, FromTheHostToAClient) {
  const Case cases[] = {
      {"truncated message header",
       [](auto&) {
         // A header takes three bytes, an id and a 16-bit length; this one stops after two.
         return Bytes{5, 0x10};
       },
       "a message is cut short"},
      {"length beyond the packet",
       [](auto&) {
         // The length claims at least 16 bytes, whichever of its bytes comes first, and only two
         // follow.
         return Bytes{5, 0x10, 0, 1, 2};
       },
       "a message is cut short"},
      {"unknown message id",
       [](auto&) {
         // A whole message with an empty payload, so the id is the only thing to refuse.
         return Bytes{99, 0, 0};
       },
       "unknown id 99"},
      {"update of an unknown network id",
       [](auto&) {
         return Message(vq::MessageId::Update, [](auto& w) {
           w.WriteUInt32(999999);
           w.WriteUInt8(0);
         });
       },
       "network id 999999: the id is unknown"},
      {"mask bit beyond the class's variables",
       [](const BadInput& t) {
         // An Update is a network id, a block count, then for each block a behaviour index, a size
         // in bytes, a mask of changed variables and their values. The mask takes 8 bytes, so a
         // size of 8 is a mask alone.
         return Message(vq::MessageId::Update, [&](auto& w) {
           w.WriteUInt32(t.state_);
           w.WriteUInt8(1);
           w.WriteUInt8(t.stateIndex_);
           w.WriteUInt16(8);
           w.WriteMask(1u << 4);
         });
       },
       "beyond the class's variables"},
      {"non-finite float",
       [](const BadInput& t) {
         // Size 16 is the 8-byte mask plus two 4-byte values, for bits 1 and 3. The good 1000
         // comes ahead of the bad float, so values applied as they are read would leave it behind.
         return Message(vq::MessageId::Update, [&](auto& w) {
           w.WriteUInt32(t.state_);
           w.WriteUInt8(1);
           w.WriteUInt8(t.stateIndex_);
           w.WriteUInt16(16);
           w.WriteMask(0b1010);
           w.WriteInt(1000);
           w.WriteUInt32(0x7F800000);  // +infinity
         });
       },
       "not finite"},
      {"delta block shorter than its mask says",
       [](const BadInput& t) {
         // The mask promises two values, but size 12 has room for the mask and the first one only.
         return Message(vq::MessageId::Update, [&](auto& w) {
           w.WriteUInt32(t.state_);
           w.WriteUInt8(1);
           w.WriteUInt8(t.stateIndex_);
           w.WriteUInt16(12);
           w.WriteMask(0b1010);
           w.WriteInt(1000);
         });
       },
       "shorter"},
      {"over-long string length",
       [](const BadInput& t) {
         // Size 10 is the mask and the string's length field with no text after it. The expected
         // line names the limit, so the length must be checked before the missing bytes are
         // noticed.
         return Message(vq::MessageId::Update, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(1);
           w.WriteUInt8(2);  // the vehicle's TestName
           w.WriteUInt16(10);
           w.WriteMask(1);
           w.WriteUInt16(0xFFFF);
         });
       },
       "over the limit"},
      {"spawn of an unknown template",
       [](auto&) {
         return Message(vq::MessageId::Spawn, [](auto& w) {
           w.WriteUInt32(4242);
           w.WriteUInt32(0);
           w.WriteString(std::string_view("NoSuchThing"));
           w.WriteVec3({});
           w.WriteQuat(glm::quat(1, 0, 0, 0));
           w.WriteUInt8(0);
           w.WriteUInt8(0);
         });
       },
       "\"NoSuchThing\" is not registered"},
      {"spawn whose blocks do not fit the template",
       [](auto&) {
         // A registered template gets past the name check, and the block really holds the 2 bytes
         // it declares, so the mismatch with the template is what must be caught.
         return Message(vq::MessageId::Spawn, [](auto& w) {
           w.WriteUInt32(4243);
           w.WriteUInt32(0);
           w.WriteString(std::string_view(vqtest::kTestEnemyTemplate));
           w.WriteVec3({});
           w.WriteQuat(glm::quat(1, 0, 0, 0));
           w.WriteUInt8(0);
           w.WriteUInt8(1);
           w.WriteUInt16(2);  // an enemy's block is 6 bytes
           w.WriteUInt16(0);
         });
       },
       "a Spawn of network id 4243"},
      {"spawn reusing a live network id",
       [](const BadInput& t) {
         // The id belongs to the other client's vehicle, which this client already has a copy of.
         return Message(vq::MessageId::Spawn, [&](auto& w) {
           w.WriteUInt32(t.otherVehicle_);
           w.WriteUInt32(0);
           w.WriteString(std::string_view(vqtest::kTestEnemyTemplate));
           w.WriteVec3({});
           w.WriteQuat(glm::quat(1, 0, 0, 0));
           w.WriteUInt8(0);
           w.WriteUInt8(0);
         });
       },
       "already in use"},
      {"destroy of an unknown network id",
       [](auto&) { return Message(vq::MessageId::Destroy, [](auto& w) { w.WriteUInt32(31337); }); },
       "a Destroy of network id 31337"},
      {"a command sent to a client",
       [](const BadInput& t) {
         // Vehicle, behaviour, call id and argument are all valid, so only the direction is wrong.
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(CallId("TestShoot", "CmdSyncShoot"));
           w.WriteBool(true);
         });
       },
       "Command CmdSyncShoot called on client."},
      {"rpc with an unknown call id",
       [](const BadInput& t) {
         return Message(vq::MessageId::Rpc, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(0);
           w.WriteUInt32(0xDEADBEEF);
         });
       },
       "unknown call id 0xdeadbeef"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the count below must see this message's line and not those of
    // earlier cases.
    bed_.client(0).log().Clear();
    const Bytes packet = c.packet(*this);
    {
      vq::Device::Scope scope(bed_.client(0));
      bed_.Net(bed_.client(0)).ReceiveOnClient(packet);
    }
    EXPECT_TRUE(bed_.client(0).log().Contains(c.logged)) << c.name;
    EXPECT_EQ(bed_.client(0).log().entries().size(), 1u) << c.name << ": one line per bad message";
    // The previous case ended with both sides equal, so a difference here comes from the bad
    // message.
    EXPECT_EQ(bed_.client(0).FindComponent<TestState>()->enemies.value(),
              bed_.host().FindComponent<TestState>()->enemies.value())
        << c.name << ": nothing of the bad message was applied";
    // The host's vehicle and one for each client; a refused Spawn or Destroy must leave all three.
    EXPECT_EQ(bed_.Vehicles(bed_.client(0)).size(), 3u) << c.name;
    ExpectStillWorking(c.name);
  }
}

TEST_F(BadInput, FromAClientToTheHost) {
  const Case cases[] = {
      {"an rpc sent to the server",
       [](const BadInput& t) {
         // Behaviour 0 of the vehicle is a TestPlayer and not a TestEnemy, yet the expected line
         // is about direction, so that check has to come before the one on the class.
         return Message(vq::MessageId::Rpc, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(0);
           w.WriteUInt32(CallId("TestEnemy", "RpcEnemyState"));
           w.WriteInt(0);
         });
       },
       "RPC RpcEnemyState called on server."},
      {"unknown call id",
       [](const BadInput& t) {
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(0x12345678);
         });
       },
       "unknown call id 0x12345678"},
      {"command on another device's vehicle",
       [](const BadInput& t) {
         // The command would be valid from the vehicle's owner. Only the connection it arrives on
         // makes it wrong.
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.otherVehicle_);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(CallId("TestShoot", "CmdSyncShoot"));
           w.WriteBool(true);
         });
       },
       "does not own network id"},
      {"command for an unknown network id",
       [](const BadInput& t) {
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(777777);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(CallId("TestShoot", "CmdSyncShoot"));
           w.WriteBool(true);
         });
       },
       "network id 777777 is unknown"},
      {"command on a behaviour of another class",
       [](const BadInput& t) {
         // The call id is a known one, but behaviour 0 does not have that call, so the two must be
         // checked against each other before the handler runs.
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(0);  // the vehicle's TestPlayer
           w.WriteUInt32(CallId("TestShoot", "CmdSyncShoot"));
           w.WriteBool(true);
         });
       },
       "is not a TestShoot"},
      {"command arguments cut short",
       [](const BadInput& t) {
         // The first two arguments are whole, and the handler still must not run on them: damages
         // has to stay empty.
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(CallId("TestShoot", "CmdMakeDamage"));
           w.WriteUInt32(0);
           w.WriteFloat(5.0f);
           w.WriteUInt16(40);  // the effect string claims 39 bytes that are not there
         });
       },
       "shorter"},
      {"command arguments with bytes after the last one",
       [](const BadInput& t) {
         // The call takes one bool and two are sent. Arguments must use up the payload exactly, so
         // a leftover byte refuses the command even though the first bool reads well.
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(CallId("TestShoot", "CmdSyncShoot"));
           w.WriteBool(true);
           w.WriteBool(true);
         });
       },
       "longer than its arguments"},
      {"non-finite command argument",
       [](const BadInput& t) {
         // The NaN goes in as raw bits for x while y is finite, so one bad component is enough to
         // refuse the vector.
         return Message(vq::MessageId::Command, [&](auto& w) {
           w.WriteUInt32(t.clientVehicle_);
           w.WriteUInt8(t.shootIndex_);
           w.WriteUInt32(CallId("TestShoot", "CmdSyncInput"));
           w.WriteUInt32(0x7FC00000);  // NaN
           w.WriteFloat(0.0f);
         });
       },
       "not finite"},
      {"a spawn from a client", [](auto&) { return Message(vq::MessageId::Spawn, [](auto& w) { w.WriteUInt32(1); }); },
       "only the host sends it"},
      {"unknown message id",
       [](auto&) {
         // Read low byte first, the length is 1 and one byte follows, so the message is whole and
         // only its id is unknown.
         return Bytes{200, 1, 0, 0};
       },
       "unknown id 200"},
  };
  for (const Case& c : cases) {
    bed_.host().log().Clear();
    const Bytes packet = c.packet(*this);
    {
      vq::Device::Scope scope(bed_.host());
      // The connection tells the host who is speaking, and the ownership check rests on it.
      bed_.Net(bed_.host()).ReceiveOnServer(clientConnection_, packet);
    }
    EXPECT_TRUE(bed_.host().log().Contains(c.logged)) << c.name;
    EXPECT_EQ(bed_.host().log().entries().size(), 1u) << c.name << ": one line per bad message";
    // Both vehicles are looked at, since the commands above aim at one or the other.
    for (std::uint32_t vehicle : {clientVehicle_, otherVehicle_}) {
      auto* shoot = NetTestbed::FindBehaviour<TestShoot>(bed_.host(), vehicle);
      ASSERT_NE(shoot, nullptr) << c.name;
      // ExpectStillWorking sends only CmdSyncInput, so a true here could not be left over from its
      // real command.
      EXPECT_FALSE(shoot->shoot.value()) << c.name;
      EXPECT_TRUE(shoot->damages.empty()) << c.name;
    }
    ExpectStillWorking(c.name);
  }
}

}  // namespace
