// Every command of every game class, sent from each of the four connections of a full
// match to every kind of target (the sender's own vehicle, another client's, the
// host's, unowned scene and run-time objects, ids that never existed or were
// destroyed), with plain and hostile arguments: only the owner's well-formed commands
// may change the state of any networked object on the host.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/net/NetworkIdentity.hpp"
#include "support/GameInvariants.hpp"
#include "support/GameTestbed.hpp"
#include "support/GameTraffic.hpp"

namespace {

using vqtest::ArgFlavour;
using vqtest::Bytes;
using vqtest::NetTestbed;

struct Target {
  std::string name;
  std::uint32_t netId = 0;
};

class AuthorityMatrix : public ::testing::Test {
 public:
  void SetUp() override {
    vqtest::SetCapacity(bed_, 4);
    ASSERT_TRUE(bed_.StartAll());
    bed_.StepFrames(10);
    vq::Device::Scope scope(bed_.host());
    auto& net = NetTestbed::Net(bed_.host());
    // An unowned run-time object, and the id of one that has gone.
    vq::GameObject* enemy = net.SpawnFromTemplate("Normal", glm::vec3(20, 0, 20), glm::quat(1, 0, 0, 0));
    ASSERT_NE(enemy, nullptr);
    enemy_ = enemy->GetComponent<vq::NetworkIdentity>()->netId();
    vq::GameObject* gone = net.SpawnFromTemplate("Normal", glm::vec3(-20, 0, 20), glm::quat(1, 0, 0, 0));
    ASSERT_NE(gone, nullptr);
    destroyed_ = gone->GetComponent<vq::NetworkIdentity>()->netId();
    bed_.host().Destroy(*gone);
    bed_.StepFrames(2);
    for (vq::NetworkIdentity* identity : bed_.host().FindComponents<vq::NetworkIdentity>())
      if (identity->netId() != 0 && identity->ownerConnection() == vq::kNoConnection && identity->netId() != enemy_) {
        sceneObject_ = identity->netId();
        break;
      }
    ASSERT_NE(sceneObject_, 0u);
    senders_.push_back(vq::kLocalConnection);
    for (int i = 0; i < bed_.clientCount(); ++i)
      senders_.push_back(vqtest::ConnectionOf(bed_, bed_.LocalVehicle(bed_.client(i))->netId()));
  }

  static bool HasFloat(const vq::RemoteCall& call) {
    for (vq::WireType t : call.signature)
      if (t == vq::WireType::Float || t == vq::WireType::Vec2 || t == vq::WireType::Vec3 || t == vq::WireType::Quat)
        return true;
    return false;
  }

  vq::NetworkIdentity* Identity(std::uint32_t netId) { return NetTestbed::Find(bed_.host(), netId); }
  std::uint32_t VehicleOf(vq::ConnectionId c) {
    vq::NetworkIdentity* vehicle = NetTestbed::Net(bed_.host()).playerOf(c);
    return vehicle ? vehicle->netId() : 0;
  }

  std::vector<Target> TargetsFor(vq::ConnectionId sender) {
    const std::uint32_t own = VehicleOf(sender);
    std::uint32_t other = 0;
    for (vq::ConnectionId c : senders_)
      if (c != sender && c != vq::kLocalConnection && !other) other = VehicleOf(c);
    return {{"its own vehicle", own},
            {"another client's vehicle", other},
            {"the host's vehicle", VehicleOf(vq::kLocalConnection)},
            {"an unowned scene object", sceneObject_},
            {"an unowned enemy", enemy_},
            {"an id that never existed", 0xFFFFFF00u},
            {"a destroyed object", destroyed_}};
  }

  // The behaviour index the call goes to: the target's behaviour of the call's class,
  // else that class's index on the sender's vehicle (a well-shaped call to the wrong
  // object), else 0.
  std::uint8_t IndexFor(const vq::RemoteCall& call, std::uint32_t target, std::uint32_t senderVehicle) {
    for (std::uint32_t id : {target, senderVehicle})
      if (vq::NetworkIdentity* identity = Identity(id))
        if (vq::NetworkBehaviour* b = vqtest::BehaviourOfClass(identity->gameObject(), call.className))
          return static_cast<std::uint8_t>(b->behaviourIndex());
    return 0;
  }

  // Sends one message from `sender` and says whether any networked object changed.
  bool Changes(vq::ConnectionId sender, const Bytes& message) {
    vq::Device::Scope scope(bed_.host());
    const std::uint64_t before = vqtest::StateHash(bed_.host());
    NetTestbed::Net(bed_.host()).ReceiveOnServer(sender, message);
    return vqtest::StateHash(bed_.host()) != before;
  }

  // Lets the host's strike counts fade between batches of refused messages (its
  // unscaled clock moves on half a minute between frames), so the matrix is about
  // authority, not about being cut off for flooding, and stays quick.
  void Rest() {
    bed_.host().clock().BeginFrame(30.0f);
    bed_.StepFrames(1);
  }

  void ExpectEverySenderStillPlaying() {
    auto& net = NetTestbed::Net(bed_.host());
    for (vq::ConnectionId c : senders_) EXPECT_NE(net.playerOf(c), nullptr) << "connection " << c << " was dropped";
    for (const auto& d : bed_.devices()) EXPECT_EQ(vqtest::BrokenInvariant(*d), "");
  }

  NetTestbed bed_{vqtest::GameTestbedOptions(3)};
  std::vector<vq::ConnectionId> senders_;
  std::uint32_t enemy_ = 0;
  std::uint32_t destroyed_ = 0;
  std::uint32_t sceneObject_ = 0;
};

// The join check's own command is left out: a device whose check fails is sent away by
// design (the join check's tests cover it), which would end this matrix's senders.
std::vector<const vq::RemoteCall*> CommandsOfTheMatch() {
  std::vector<const vq::RemoteCall*> commands = vqtest::AllCommands();
  std::erase_if(commands, [](const vq::RemoteCall* call) { return call->className == "PlayerDisconnect"; });
  return commands;
}

TEST_F(AuthorityMatrix, OnlyTheOwnersWellFormedCommandsChangeState) {
  const std::vector<const vq::RemoteCall*> commands = CommandsOfTheMatch();
  // Every networked class of the vehicle has its commands in the registry.
  for (const char* cls : {"Player", "SyncTransform", "Shoot", "Health", "Revive", "PlayerStats", "PowerUpsHandler"}) {
    bool found = false;
    for (const vq::RemoteCall* call : commands) found = found || call->className == cls;
    EXPECT_TRUE(found || vq::RemoteCallRegistry::Global().IsClassSetUp(cls)) << cls;
  }
  ASSERT_GE(commands.size(), 10u);

  int ownerChanges = 0;
  for (vq::ConnectionId sender : senders_) {
    const std::uint32_t senderVehicle = VehicleOf(sender);
    ASSERT_NE(senderVehicle, 0u) << "connection " << sender << " lost its vehicle";
    for (const vq::RemoteCall* call : commands) {
      for (const Target& target : TargetsFor(sender)) {
        vq::NetworkIdentity* identity = Identity(target.netId);
        const bool owned = identity && identity->ownerConnection() == sender;
        for (ArgFlavour flavour : {ArgFlavour::Plain, ArgFlavour::Extreme, ArgFlavour::NotANumber}) {
          const Bytes args = vqtest::Arguments(call->signature, flavour, enemy_);
          const Bytes message = vqtest::CallMessage(vq::MessageId::Command, target.netId,
                                                    IndexFor(*call, target.netId, senderVehicle), call->id, args);
          const bool changed = Changes(sender, message);
          // NaN is refused by the wire; the other values (INT_MIN, the largest float, a
          // long string, an unknown object, which reads as none) are within its rules,
          // and then the handler must keep its state in bounds.
          const bool wellFormed = flavour != ArgFlavour::NotANumber || !HasFloat(*call);
          if (changed && owned && flavour == ArgFlavour::Plain) ++ownerChanges;
          EXPECT_FALSE(changed && !(owned && wellFormed))
              << call->qualifiedName() << " from connection " << sender << " to " << target.name << " (flavour "
              << static_cast<int>(flavour) << ") changed state";
        }
      }
      Rest();
      for (const auto& d : bed_.devices()) ASSERT_EQ(vqtest::BrokenInvariant(*d), "") << call->qualifiedName();
    }
  }
  ExpectEverySenderStillPlaying();
  // The hash sees real changes: some of the owners' own commands moved state.
  EXPECT_GT(ownerChanges, 0);
}

TEST_F(AuthorityMatrix, RandomForgedCommandsChangeNothingTheSenderDoesNotOwn) {
  const std::vector<const vq::RemoteCall*> commands = CommandsOfTheMatch();
  ASSERT_FALSE(commands.empty());
  std::mt19937 random(7);
  const std::uint32_t ids[] = {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, enemy_, destroyed_, sceneObject_};
  for (int round = 0; round < 400; ++round) {
    const vq::ConnectionId sender = senders_[1 + random() % 3];
    const vq::RemoteCall& call = *commands[random() % commands.size()];
    const std::uint32_t target = ids[random() % std::size(ids)];
    Bytes args =
        vqtest::Arguments(call.signature, static_cast<ArgFlavour>(random() % 3), ids[random() % std::size(ids)]);
    // Now and then a byte of the arguments is off, or the block is cut short.
    if (!args.empty() && random() % 3 == 0)
      args[random() % args.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
    if (!args.empty() && random() % 4 == 0) args.resize(random() % args.size());
    const std::uint8_t index = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : random() % 8);
    EXPECT_FALSE(Changes(sender, vqtest::CallMessage(vq::MessageId::Command, target, index, call.id, args)))
        << call.qualifiedName() << " to " << target;
    if (round % 20 == 19) Rest();
  }
  ExpectEverySenderStillPlaying();
}

}  // namespace
