// A host and its clients in one process over the in-memory network: spawning,
// replication, commands, client RPCs, destroying, joining late, leaving and losing
// the connection.
#include <gtest/gtest.h>

#include <set>

#include "platform/net/NetWriterPool.hpp"
#include "support/NetSampleBehaviours.hpp"
#include "support/NetTestbed.hpp"

namespace {

using vqtest::NetTestbed;
using vqtest::TestEnemy;
using vqtest::TestName;
using vqtest::TestPlayer;
using vqtest::TestShoot;
using vqtest::TestState;

TestState* StateOn(vq::Device& d) { return d.FindComponent<TestState>(); }

template <class T>
T& LocalBehaviour(NetTestbed& bed, vq::Device& d) {
  // The device must already have its vehicle, so call this after the session has started. The
  // reference is to that device's own copy; the same vehicle on another device is looked up by its
  // network id.
  vq::NetworkIdentity* vehicle = bed.LocalVehicle(d);
  EXPECT_NE(vehicle, nullptr) << d.name();
  return *vehicle->gameObject().GetComponent<T>();
}

// Runs `fn` as code of `device` (as game code would, inside its frame).
template <class F>
void On(vq::Device& device, F&& fn) {
  // The scope ends when `fn` returns, so frames stepped between two calls of On run outside it.
  vq::Device::Scope scope(device);
  fn();
}

TEST(Session, EveryDeviceHoldsEveryVehicleAndOwnsExactlyItsOwn) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  // One host and two clients make three vehicles, each present on three devices. The set collects
  // the id of the vehicle local to each device, so two devices sharing one would leave fewer than
  // three ids.
  std::set<std::uint32_t> localIds;
  for (const auto& d : bed.devices()) {
    auto vehicles = bed.Vehicles(*d);
    ASSERT_EQ(vehicles.size(), 3u) << d->name();
    int owned = 0;
    // Authority is counted over the device's copies of all vehicles: exactly one may have it, so a
    // device that also claimed a neighbour's vehicle would count two.
    for (auto* v : vehicles) owned += v->hasAuthority() ? 1 : 0;
    EXPECT_EQ(owned, 1) << d->name();
    localIds.insert(bed.LocalVehicle(*d)->netId());
    // Scene objects are matched: the same network id everywhere, active on clients.
    ASSERT_NE(StateOn(*d), nullptr) << d->name();
    EXPECT_EQ(StateOn(*d)->netId(), StateOn(bed.host())->netId());
    EXPECT_TRUE(StateOn(*d)->gameObject().activeInHierarchy()) << d->name();
  }
  EXPECT_EQ(localIds.size(), 3u) << "each device's local player is a different vehicle";
  EXPECT_TRUE(bed.Net(bed.host()).isHost());
  EXPECT_TRUE(bed.Net(bed.client(0)).isPureClient());
  // The copies stand where the host placed them.
  for (auto* v : bed.Vehicles(bed.host()))
    EXPECT_EQ(NetTestbed::Find(bed.client(1), v->netId())->transform().position(), v->transform().position());
}

TEST(Session, HostStateReachesClientsAndRunsTheirHookOnChange) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  TestState& hostState = *StateOn(bed.host());
  On(bed.host(), [&] {
    hostState.waves.Set(3);
    hostState.enemies.Set(12);
    hostState.killTime.Set(1.5f);
  });
  // The wait watches the variable that was set last, on one client. The loop then checks both
  // clients at that moment, so client 0 has to be up to date without a wait of its own.
  ASSERT_TRUE(bed.StepUntil([&] { return StateOn(bed.client(1))->killTime.value() == 1.5f; }, 30));
  for (int i = 0; i < 2; ++i) {
    TestState& s = *StateOn(bed.client(i));
    EXPECT_EQ(s.waves.value(), 3);
    EXPECT_EQ(s.enemies.value(), 12);
    // Each entry is the old and the new value. Three variables changed but there is one entry,
    // because only waves has a hook that records here. A second entry would mean the value was
    // applied twice.
    EXPECT_EQ(s.hookCalls, (std::vector<std::pair<int, int>>{{0, 3}}));
  }
  EXPECT_EQ(hostState.hookCalls, (std::vector<std::pair<int, int>>{{0, 3}})) << "the host's hook ran in its setter";
}

TEST(Session, HookRunsOnceOnTheHostAndNotForAnUnchangedValue) {
  NetTestbed bed({.clients = 1});
  ASSERT_TRUE(bed.StartAll());
  TestState& s = *StateOn(bed.host());
  On(bed.host(), [&] {
    s.waves.Set(3);
    // The first set gives the variable a known value; the log and the mask are then emptied so
    // that the checks below see nothing but the effect of the next set.
    s.hookCalls.clear();
    s.ClearDirtyMask();
    s.waves.Set(4);
    EXPECT_EQ(s.hookCalls, (std::vector<std::pair<int, int>>{{3, 4}}));
    // The mask is cleared again because setting 4 marked it. Setting 4 once more must leave it at
    // zero and the log at one entry, so an equal value neither runs the hook nor causes a send.
    s.ClearDirtyMask();
    s.waves.Set(4);
    EXPECT_EQ(s.hookCalls.size(), 1u);
    EXPECT_EQ(s.dirtyMask(), 0u);
    // A set made by the hook on its own variable is stored but runs no second hook.
    s.setFromHook = 9;
    // Setting 5 runs the hook, which sets 9 on the same variable. The log grows from one entry to
    // two, not three, and the value left is 9. The guard that stops the nested call must be back
    // at zero afterwards, or later changes would run no hook.
    s.waves.Set(5);
    EXPECT_EQ(s.hookCalls.size(), 2u);
    EXPECT_EQ(s.waves.value(), 9);
    EXPECT_EQ(s.hookGuard(), 0u);
  });
}

TEST(Session, PureClientRunsNoHookForAReceivedValueEqualToItsOwn) {
  NetTestbed bed({.clients = 1});
  ASSERT_TRUE(bed.StartAll());
  // The client gets its 6 by ordinary replication first, so that the hand-made updates below meet
  // a value it already holds.
  On(bed.host(), [&] { StateOn(bed.host())->waves.Set(6); });
  TestState& copy = *StateOn(bed.client(0));
  ASSERT_TRUE(bed.StepUntil([&] { return copy.waves.value() == 6; }, 30));
  // Receiving the 6 ran the hook too, so its entry is removed before the two updates are tried.
  copy.hookCalls.clear();
  // Builds an update as the behaviour reads it: a mask with just the lowest bit set, which is the
  // bit of waves, then the new value.
  auto delta = [](int waves) {
    vq::NetWriter w;
    w.WriteMask(1);
    w.WriteInt(waves);
    return std::vector<std::uint8_t>(w.bytes().begin(), w.bytes().end());
  };
  On(bed.client(0), [&] {
    // Both updates carry the same mask and differ in value alone. 6 equals the client's own value
    // and runs nothing; 7 differs and is logged as 6 to 7. The comparison is therefore made on the
    // value, not on the mask bit.
    auto same = delta(6);
    vq::NetReader r1(same);
    ASSERT_TRUE(copy.Deserialize(r1, false));
    EXPECT_TRUE(copy.hookCalls.empty());
    auto changed = delta(7);
    vq::NetReader r2(changed);
    ASSERT_TRUE(copy.Deserialize(r2, false));
    EXPECT_EQ(copy.hookCalls, (std::vector<std::pair<int, int>>{{6, 7}}));
  });
}

TEST(Session, DedicatedServerSetterRunsNoHook) {
  // This device is set up by hand because it runs a server with no client of its own. The scope
  // covers the whole test, as no frames are stepped here.
  vq::Device dev("server");
  vq::Device::Scope scope(dev);
  dev.log().SetEchoInfo(false);
  vqtest::RegisterSampleContent(dev);
  auto network = vq::InMemoryNetwork::Create();
  auto& net = vq::NetworkManager::Of(dev);
  // The transport and the online scene have to be in place before the server starts; the TestState
  // used below is found only once it has.
  net.SetTransport(network->TransportFor("server"));
  net.settings.onlineScene = vqtest::kTestOnlineScene;
  ASSERT_TRUE(net.StartServer());
  TestState& s = *StateOn(dev);
  s.waves.Set(2);
  EXPECT_TRUE(s.hookCalls.empty());
  // The change is still marked for sending although no hook ran. The mask is 1 because waves has
  // the lowest bit, and it stays set since no frame follows.
  EXPECT_EQ(s.dirtyMask(), 1u);
}

TEST(Session, CommandsRunOnTheHostByClassAndName) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  TestShoot& shoot = LocalBehaviour<TestShoot>(bed, bed.client(0));
  // The network id is the same on every device, so it leads from the client's copy to the host's
  // and to the other client's copy further down.
  const std::uint32_t vehicle = shoot.netId();
  On(bed.client(0), [&] {
    shoot.CmdSyncInput({0.5f, -1.0f});
    shoot.CmdSyncShoot(true);
    LocalBehaviour<TestName>(bed, bed.client(0)).CmdSendNameToServer(vq::NetString{"Ana"});
  });
  bed.StepFrames(2);  // sent at the end of the client's frame, run at the start of the host's next
  auto* onHost = NetTestbed::FindBehaviour<TestShoot>(bed.host(), vehicle);
  ASSERT_NE(onHost, nullptr);
  // Comparing the whole list shows that the command ran once, with its argument intact.
  EXPECT_EQ(onHost->inputs, (std::vector<glm::vec2>{{0.5f, -1.0f}}));
  EXPECT_TRUE(onHost->shoot.value());
  // Player.CmdSyncInput and Shoot.CmdSyncInput are different calls.
  EXPECT_EQ(NetTestbed::FindBehaviour<TestPlayer>(bed.host(), vehicle)->syncInput.value(), glm::vec2(0.0f));
  // The host's values then reach the other client.
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        auto* name = NetTestbed::FindBehaviour<TestName>(bed.client(1), vehicle);
        // The lookup can give null, so it is tested before the name is read. The input is checked
        // after this wait without one of its own, so it must have arrived by the time the name
        // has.
        return name && name->playerName.value() == vq::NetString{"Ana"};
      },
      30));
  EXPECT_EQ(NetTestbed::FindBehaviour<TestShoot>(bed.client(1), vehicle)->syncInput.value(), glm::vec2(0.5f, -1.0f));
}

TEST(Session, HostsOwnClientSendsCommandsThroughTheSamePath) {
  NetTestbed bed({.clients = 1});
  ASSERT_TRUE(bed.StartAll());
  TestShoot& shoot = LocalBehaviour<TestShoot>(bed, bed.host());
  On(bed.host(), [&] { shoot.CmdSyncInput({1.0f, 1.0f}); });
  // The host holds sender and receiver in one object, so a direct call would show up at once. The
  // list stays empty until a frame is stepped, and one frame is enough here because no other
  // device has to run first.
  EXPECT_TRUE(shoot.inputs.empty()) << "the sender never runs the body directly";
  bed.StepFrames(1);
  EXPECT_EQ(shoot.inputs.size(), 1u);
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        return NetTestbed::FindBehaviour<TestShoot>(bed.client(0), shoot.netId())->syncInput.value() == glm::vec2(1.0f);
      },
      30));
}

TEST(Session, SpawnRpcAndDestroyReachEveryDevice) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  auto& hostNet = bed.Net(bed.host());
  vq::GameObject* enemy = nullptr;
  On(bed.host(), [&] { enemy = hostNet.SpawnFromTemplate(vqtest::kTestEnemyTemplate, {5, 0, 2}, {1, 0, 0, 0}); });
  ASSERT_NE(enemy, nullptr);
  // The id is kept in a variable because the enemy object is gone after the destroy below, when
  // the lookups still need it.
  const std::uint32_t id = enemy->GetComponent<vq::NetworkIdentity>()->netId();
  // Only client 1 is waited for; client 0 must have its copy by then as well, which the null check
  // after its lookup enforces.
  ASSERT_TRUE(bed.StepUntil([&] { return NetTestbed::Find(bed.client(1), id) != nullptr; }, 10));
  auto* copy = NetTestbed::FindBehaviour<TestEnemy>(bed.client(0), id);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->health.value(), 100.0f);
  EXPECT_EQ(copy->transform().position(), glm::vec3(5, 0, 2));
  EXPECT_FALSE(copy->hasAuthority());

  // The call is made once on the host. Each device, the host included, must end up with a list of
  // exactly one Frozen, so a missing or doubled delivery fails on the device concerned.
  On(bed.host(), [&] { enemy->GetComponent<TestEnemy>()->RpcEnemyState(TestEnemy::EnemyState::Frozen); });
  bed.StepFrames(2);
  for (const auto& d : bed.devices()) {
    auto* e = NetTestbed::FindBehaviour<TestEnemy>(*d, id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->statesReceived, std::vector<TestEnemy::EnemyState>{TestEnemy::EnemyState::Frozen}) << d->name();
  }

  On(bed.host(), [&] { bed.host().Destroy(*enemy); });
  bed.StepFrames(2);
  for (const auto& d : bed.devices()) {
    EXPECT_EQ(NetTestbed::Find(*d, id), nullptr) << d->name();
    // The search by type also catches a copy that lost its network id but was left in the scene.
    EXPECT_EQ(d->FindComponent<TestEnemy>(), nullptr) << d->name();
  }
}

TEST(Session, ClientJoiningMidMatchReceivesEveryLiveObjectWithItsState) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartHost());
  bed.StepFrames(1);
  ASSERT_TRUE(bed.StartClient(0));
  // Two vehicles, the host's and client 0's, mean that the first client is fully in before the
  // match state changes.
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.client(0)).size() == 2; }));
  vq::GameObject* enemy = nullptr;
  // The changes are made while client 1 has not yet started, to a scene object and to an object
  // spawned in mid-match.
  On(bed.host(), [&] {
    StateOn(bed.host())->waves.Set(4);
    enemy = bed.Net(bed.host()).SpawnFromTemplate(vqtest::kTestEnemyTemplate, {1, 0, 1}, {1, 0, 0, 0});
    enemy->GetComponent<TestEnemy>()->health.Set(40.0f);
  });
  // Half a second lets the updates for these changes go out before the newcomer starts. Client 1
  // can then learn the values only from the state it is sent on joining.
  bed.StepFrames(30);
  ASSERT_TRUE(bed.StartClient(1));
  ASSERT_TRUE(
      bed.StepUntil([&] { return bed.Vehicles(bed.client(1)).size() == 3 && bed.LocalVehicle(bed.client(1)); }));
  const std::uint32_t id = enemy->GetComponent<vq::NetworkIdentity>()->netId();
  auto* lateEnemy = NetTestbed::FindBehaviour<TestEnemy>(bed.client(1), id);
  ASSERT_NE(lateEnemy, nullptr);
  EXPECT_EQ(lateEnemy->health.value(), 40.0f);
  EXPECT_EQ(StateOn(bed.client(1))->waves.value(), 4);
  // There is one entry, from 0 straight to 4, because the newcomer starts at the default value and
  // gets the current one.
  EXPECT_EQ(StateOn(bed.client(1))->hookCalls, (std::vector<std::pair<int, int>>{{0, 4}}))
      << "the initial state runs the hook on a pure client";
  EXPECT_EQ(bed.Vehicles(bed.client(0)).size(), 3u) << "the earlier client sees the newcomer's vehicle";
}

TEST(Session, CommandsWithoutAuthorityAreRefusedOnBothSides) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  vq::NetworkIdentity* other = bed.LocalVehicle(bed.client(1));
  const std::uint32_t otherId = other->netId();
  auto* copyOfOther = NetTestbed::FindBehaviour<TestShoot>(bed.client(0), otherId);
  // The copy exists on client 0 but belongs to client 1, so the sending side itself refuses and
  // logs a warning.
  On(bed.client(0), [&] { copyOfOther->CmdSyncInput({9, 9}); });
  EXPECT_TRUE(bed.client(0).log().Contains(vq::LogLevel::Warning, "has no authority"));

  // A forged command from client 1's connection on client 2's vehicle.
  auto& hostNet = bed.Net(bed.host());
  vq::ConnectionId firstClient = vq::kNoConnection;
  // Picks the connection of client 0: the host's local one is passed over, as is any without a
  // player, and so is the one whose player is the vehicle under attack. With two clients, one
  // connection is left.
  for (auto c : hostNet.connections())
    if (c != vq::kLocalConnection && hostNet.playerOf(c) && hostNet.playerOf(c)->netId() != otherId) firstClient = c;
  ASSERT_NE(firstClient, vq::kNoConnection);
  auto* hostCopy = NetTestbed::FindBehaviour<TestShoot>(bed.host(), otherId);
  vq::NetWriter payload;
  // The order must match what the host reads: network id, index of the behaviour on the object, id
  // of the call, then the arguments. The index comes from the host's copy, so the message is
  // correct in everything but its sender.
  payload.WriteUInt32(otherId);
  payload.WriteUInt8(static_cast<std::uint8_t>(hostCopy->behaviourIndex()));
  payload.WriteUInt32(vq::RemoteCallRegistry::IdOf("TestShoot", "CmdSyncInput"));
  payload.WriteVec2({9, 9});
  vq::NetWriter packet;
  // A message starts with one byte for its kind and two for the payload's length; the payload
  // follows.
  packet.WriteUInt8(static_cast<std::uint8_t>(vq::MessageId::Command));
  packet.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  packet.WriteBytes(payload.bytes());
  // Handing the packet to the host's receiving side goes round the sender's own check, so the
  // host's check of ownership is the one being tested.
  On(bed.host(), [&] { hostNet.ReceiveOnServer(firstClient, packet.bytes()); });
  // Neither the recorded calls nor the replicated value may change, which shows that the body did
  // not run.
  EXPECT_TRUE(hostCopy->inputs.empty());
  EXPECT_EQ(hostCopy->syncInput.value(), glm::vec2(0.0f));
  EXPECT_TRUE(bed.host().log().Contains(vq::LogLevel::Warning, "does not own network id"));
}

TEST(Session, ObjectArgumentOfAnObjectDestroyedMeanwhileArrivesAsNone) {
  NetTestbed bed({.clients = 1});
  ASSERT_TRUE(bed.StartAll());
  vq::GameObject* enemy = nullptr;
  On(bed.host(), [&] { enemy = bed.Net(bed.host()).SpawnFromTemplate(vqtest::kTestEnemyTemplate, {}, {1, 0, 0, 0}); });
  const std::uint32_t id = enemy->GetComponent<vq::NetworkIdentity>()->netId();
  // The client needs its copy before it can name the enemy in a command.
  ASSERT_TRUE(bed.StepUntil([&] { return NetTestbed::Find(bed.client(0), id) != nullptr; }, 10));
  TestShoot& shoot = LocalBehaviour<TestShoot>(bed, bed.client(0));
  // This pointer is valid on the client alone. The host must end up with its own object for the
  // same network id, which the comparison with `enemy` checks.
  vq::GameObject* enemyCopy = &NetTestbed::Find(bed.client(0), id)->gameObject();
  On(bed.client(0), [&] {
    // Two calls in one frame must arrive as two separate hits; they are not merged as changes to a
    // replicated value would be.
    shoot.CmdMakeDamage(enemyCopy, 25.0f, "Ice");
    shoot.CmdMakeDamage(enemyCopy, 5.0f, "Poison");
  });
  bed.StepFrames(2);
  auto* hostShoot = NetTestbed::FindBehaviour<TestShoot>(bed.host(), shoot.netId());
  ASSERT_EQ(hostShoot->damages.size(), 2u);
  EXPECT_EQ(hostShoot->damages[0].enemy, enemy) << "resolved to the host's own copy";
  EXPECT_EQ(hostShoot->damages[0].effect, "Ice");

  // Now the enemy dies on the host while the client's next hit is on its way.
  On(bed.client(0), [&] { shoot.CmdMakeDamage(enemyCopy, 25.0f, "Fire"); });
  // Stepping the client alone puts the command on its way while the host has not run yet. The
  // enemy is destroyed in that gap, so when the host steps, the id in the command no longer leads
  // to an object.
  bed.client(0).Step(bed.options().frameTime);  // sent at the end of the client's frame
  On(bed.host(), [&] { bed.host().Destroy(*enemy); });
  bed.StepFrames(1);
  ASSERT_EQ(hostShoot->damages.size(), 3u) << "the body runs anyway";
  // The missing enemy is seen by the body as not set, and the damage and effect that follow it in
  // the message are still read correctly.
  EXPECT_FALSE(hostShoot->damages[2].enemyWasSet);
  EXPECT_EQ(hostShoot->damages[2].damage, 25.0f);
  EXPECT_EQ(hostShoot->damages[2].effect, "Fire");
}

TEST(Session, SenderRefusesWhenNoClientIsActive) {
  vq::Device dev("alone");
  vq::Device::Scope scope(dev);
  dev.log().SetEcho(false);
  vqtest::RegisterSampleContent(dev);
  // The vehicle is created locally and no session is ever started, so the call has no client to go
  // out through. It must end in a warning.
  vq::GameObject* vehicle = dev.Instantiate(vqtest::kTestPlayerTemplate);
  vehicle->GetComponent<TestShoot>()->CmdSyncShoot(true);
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Warning, "Command CmdSyncShoot not sent: no client is active"));
  vehicle->GetComponent<TestEnemy>();  // none on a vehicle: nothing else happens
}

TEST(Session, LeavingDeviceHasItsVehicleDestroyedEverywhere) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  // The id is read while the vehicle still exists; afterwards it is the only way to ask the others
  // about it.
  const std::uint32_t leaving = bed.LocalVehicle(bed.client(1))->netId();
  On(bed.client(1), [&] { bed.Net(bed.client(1)).StopClient(); });
  bed.StepFrames(3);
  EXPECT_EQ(NetTestbed::Find(bed.host(), leaving), nullptr);
  EXPECT_EQ(NetTestbed::Find(bed.client(0), leaving), nullptr);
  // Three vehicles less the leaving one are the host's and client 0's. The remaining checks look
  // at the device that left: it is back in the offline scene and holds no network object.
  EXPECT_EQ(bed.Vehicles(bed.client(0)).size(), 2u);
  EXPECT_EQ(bed.client(1).scenes().activeSceneName(), vqtest::kTestOfflineScene);
  EXPECT_EQ(bed.client(1).FindComponent<vq::NetworkIdentity>(), nullptr);
}

TEST(Session, ClientWhoseConnectionDropsOrIsRefusedLoadsTheOfflineScene) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  const std::uint32_t dropped = bed.LocalVehicle(bed.client(0))->netId();
  // Neither side calls a stop method, so each has to notice the loss by itself. Both waits allow
  // up to 120 frames, which is two seconds at 60 frames a second.
  bed.network().Sever("client1");
  ASSERT_TRUE(bed.StepUntil([&] { return !bed.Net(bed.client(0)).clientActive(); }, 120));
  EXPECT_EQ(bed.client(0).scenes().activeSceneName(), vqtest::kTestOfflineScene);
  EXPECT_TRUE(bed.client(0).log().Contains(vq::LogLevel::Warning, "Lost the connection"));
  // Client 1 is watched because it can lose its copy only by way of the host: the host must first
  // give up the dropped client and destroy its vehicle, then tell the others.
  ASSERT_TRUE(bed.StepUntil([&] { return NetTestbed::Find(bed.client(1), dropped) == nullptr; }, 120));

  // Nobody listens on this port: the client gives up and goes back to the menu.
  On(bed.client(0), [&] { ASSERT_TRUE(bed.Net(bed.client(0)).StartClient("velquor://host:7001")); });
  ASSERT_TRUE(bed.StepUntil([&] { return !bed.Net(bed.client(0)).clientActive(); }, 60));
  EXPECT_TRUE(bed.client(0).log().Contains(vq::LogLevel::Warning, "Couldn't connect to host:7001"));
  EXPECT_EQ(bed.client(0).scenes().activeSceneName(), vqtest::kTestOfflineScene);
}

TEST(Session, StoppingTheHostSendsEveryClientBackToTheOfflineScene) {
  NetTestbed bed({.clients = 2});
  ASSERT_TRUE(bed.StartAll());
  On(bed.host(), [&] { bed.Net(bed.host()).StopHost(); });
  ASSERT_TRUE(bed.StepUntil(
      [&] { return !bed.Net(bed.client(0)).clientActive() && !bed.Net(bed.client(1)).clientActive(); }, 60));
  for (const auto& d : bed.devices()) {
    EXPECT_EQ(d->scenes().activeSceneName(), vqtest::kTestOfflineScene) << d->name();
    EXPECT_EQ(d->FindComponent<vq::NetworkIdentity>(), nullptr) << d->name();
  }
  EXPECT_FALSE(bed.Net(bed.host()).serverActive());
}

TEST(Session, ChangesAreSentAtEachBehavioursSyncInterval) {
  NetTestbed bed({.clients = 1});
  ASSERT_TRUE(bed.StartAll());
  TestState& s = *StateOn(bed.host());
  // An interval of 0.5 s is 30 frames. The first change is not held back and arrives within 5
  // frames; the second is made right after it and has to wait.
  s.syncInterval = 0.5f;
  TestState& copy = *StateOn(bed.client(0));
  On(bed.host(), [&] { s.enemies.Set(1); });
  ASSERT_TRUE(bed.StepUntil([&] { return copy.enemies.value() == 1; }, 5));
  On(bed.host(), [&] { s.enemies.Set(2); });
  bed.StepFrames(20);  // 0.33 s
  EXPECT_EQ(copy.enemies.value(), 1) << "not before the interval is over";
  // Up to 20 more frames bring the total to 40, or about 0.67 s, so the interval ends within this
  // wait.
  ASSERT_TRUE(bed.StepUntil([&] { return copy.enemies.value() == 2; }, 20));
  EXPECT_EQ(s.dirtyMask(), 0u) << "the mask is cleared once sent";
}

TEST(Session, ChannelStaysReliableAndOrderedOverALossyReorderingLink) {
  // A quarter of the packets is lost, and jitter of 0.05 s spans three frames, so packets of
  // neighbouring frames can overtake each other. The fixed seed keeps the link's random choices
  // the same from run to run.
  NetTestbed bed({.clients = 2, .link = {.latency = 0.04f, .jitter = 0.05f, .loss = 0.25f}, .seed = 7});
  // Joining runs over the same bad link and may need repeats, hence the far larger limit on
  // frames.
  ASSERT_TRUE(bed.StartAll(2000));
  TestShoot& shoot = LocalBehaviour<TestShoot>(bed, bed.client(1));
  std::vector<glm::vec2> sent;
  for (int frame = 0; frame < 120; ++frame) {
    On(bed.client(1), [&] {
      // The x value is the frame number, which makes each command different. A lost, repeated or
      // swapped one would show when the two lists are compared.
      sent.emplace_back(static_cast<float>(frame), 0.0f);
      shoot.CmdSyncInput(sent.back());
    });
    bed.StepFrames(1);
  }
  auto* hostShoot = NetTestbed::FindBehaviour<TestShoot>(bed.host(), shoot.netId());
  // Reaching the right number of calls ends the wait; the comparison after it then proves their
  // content and order.
  ASSERT_TRUE(bed.StepUntil([&] { return hostShoot->inputs.size() == sent.size(); }, 600));
  EXPECT_EQ(hostShoot->inputs, sent);
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        auto* c = NetTestbed::FindBehaviour<TestShoot>(bed.client(0), shoot.netId());
        // The other client is checked for the last input alone, since a replicated value may skip
        // states in between while commands may not.
        return c && c->syncInput.value() == sent.back();
      },
      600));
}

TEST(Session, CommandsEveryFrameTakeNoNewWriters) {
  NetTestbed bed({.clients = 1});
  ASSERT_TRUE(bed.StartAll());
  TestShoot& shoot = LocalBehaviour<TestShoot>(bed, bed.client(0));
  auto sendFrames = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      On(bed.client(0), [&] { shoot.CmdSyncInput({static_cast<float>(f), 1.0f}); });
      bed.StepFrames(1);
    }
  };
  // The first ten frames let the pool create the writers that steady sending needs. The count is
  // taken after that, so a hundred more frames must manage with those and hand each one back after
  // use.
  sendFrames(10);
  const std::size_t created = vq::NetWriterPool::Local().createdCount();
  sendFrames(100);
  EXPECT_EQ(vq::NetWriterPool::Local().createdCount(), created);
}

// The host keeps its list of spawned objects between frames: every change to which
// objects are spawned must reach it, or a new object's changes are never sent and a
// destroyed one is visited after it is gone.
TEST(Session, ChangesReachClientsAfterEveryChangeToTheSpawnedObjects) {
  NetTestbed bed({.clients = 2});
  // With a rejoin time set before the start, a client whose link drops has its vehicle parked
  // instead of destroyed, which the last two steps depend on.
  for (const auto& d : bed.devices()) bed.Net(*d).settings.rejoinSeconds = 30.0f;
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(5);  // the host has sent deltas, so its list is built
  vq::NetworkManager& hostNet = bed.Net(bed.host());
  // These references turn empty when their object is destroyed, so the loops below can skip it.
  // The ids of destroyed enemies are kept apart in `goneIds`.
  std::vector<vq::Ref<vq::GameObject>> enemies;
  std::vector<std::uint32_t> goneIds;
  auto spawn = [&] {
    vq::GameObject* e = hostNet.SpawnFromTemplate(vqtest::kTestEnemyTemplate, {1, 0, 1}, {1, 0, 0, 0});
    EXPECT_NE(e, nullptr);
    enemies.emplace_back(e);
    return e;
  };
  auto destroy = [&](vq::GameObject* e) {
    // The id must be read before the destroy.
    goneIds.push_back(e->GetComponent<vq::NetworkIdentity>()->netId());
    bed.host().Destroy(*e);
  };
  // While client 0 is unplugged it can receive nothing, so the checks start at client 1 until it
  // is back.
  bool firstClientAway = false;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps share one session and build on each other: the second destroys an enemy of the
  // first, and the fifth hands back the vehicle parked in the fourth. After the third, four
  // enemies have been spawned and two are alive.
  const Step steps[] = {
      {"objects spawned after the list was kept", [&] { On(bed.host(), [&] { spawn(), spawn(); }); }},
      {"a spawn and a destroy in one frame",
       [&] {
         On(bed.host(), [&] {
           spawn();
           destroy(enemies[0].get());
         });
       }},
      {"an object spawned and destroyed in one frame", [&] { On(bed.host(), [&] { destroy(spawn()); }); }},
      {"a vehicle parked when its link drops",
       [&] {
         bed.network().Unplug("client1");
         firstClientAway = true;
         ASSERT_TRUE(bed.StepUntil([&] { return hostNet.parkedCount() == 1; }));
       }},
      {"the parked vehicle handed back",
       [&] {
         bed.network().Replug("client1");
         // An empty parking list is the host's side of the return. The client must also have its
         // three vehicles and know its own again before it is included in the checks.
         ASSERT_TRUE(bed.StepUntil([&] {
           return hostNet.parkedCount() == 0 && bed.Vehicles(bed.client(0)).size() == 3 &&
                  bed.LocalVehicle(bed.client(0));
         }));
         firstClientAway = false;
       }},
  };
  float value = 1.0f;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    bed.StepFrames(1);
    // Each step writes a new number, 2 in the first and 6 in the fifth, so a value left from an
    // earlier step cannot pass for a fresh one.
    value += 1.0f;
    On(bed.host(), [&] {
      // Old and new objects are changed alike, so the check fails both when a new object is left
      // out of the host's list and when the list loses one it already had.
      for (auto& e : enemies)
        if (e) e->GetComponent<TestEnemy>()->health.Set(value);
      for (vq::NetworkIdentity* v : bed.Vehicles(bed.host()))
        v->gameObject().GetComponent<TestPlayer>()->syncInput.Set({value, -value});
    });
    // Half a second for the values to arrive before they are compared.
    bed.StepFrames(30);
    for (int c = firstClientAway ? 1 : 0; c < bed.clientCount(); ++c) {
      vq::Device& client = bed.client(c);
      for (auto& e : enemies) {
        if (!e) continue;
        const std::uint32_t id = e->GetComponent<vq::NetworkIdentity>()->netId();
        auto* copy = NetTestbed::FindBehaviour<TestEnemy>(client, id);
        ASSERT_NE(copy, nullptr) << client.name() << " enemy " << id;
        EXPECT_EQ(copy->health.value(), value) << client.name() << " enemy " << id;
      }
      for (vq::NetworkIdentity* v : bed.Vehicles(bed.host())) {
        auto* copy = NetTestbed::FindBehaviour<TestPlayer>(client, v->netId());
        ASSERT_NE(copy, nullptr) << client.name() << " vehicle " << v->netId();
        EXPECT_EQ(copy->syncInput.value(), glm::vec2(value, -value)) << client.name() << " vehicle " << v->netId();
      }
      // The list of ids grows over the steps, so objects destroyed earlier are checked again after
      // each later change.
      for (std::uint32_t id : goneIds) EXPECT_EQ(NetTestbed::Find(client, id), nullptr) << client.name() << " " << id;
    }
  }
}

}  // namespace
