// The host visits only the objects whose behaviours reported a change. A change that
// is made but never reported, or an object dropped from the list while one of its
// behaviours still waits for its interval, is a change the clients never see: each
// case below makes one and checks that the clients get it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Protocol.hpp"
#include "platform/net/NetReader.hpp"
#include "support/CapturingTransport.hpp"
#include "support/NetSampleBehaviours.hpp"
#include "support/NetTestbed.hpp"

namespace {

using vqtest::NetTestbed;
using vqtest::TestEnemy;
using vqtest::TestPlayer;
using vqtest::TestShoot;
using vqtest::TestState;

template <class F>
void On(vq::Device& device, F&& fn) {
  vq::Device::Scope scope(device);
  fn();
}

template <class T>
T& HostVehicleBehaviour(NetTestbed& bed) {
  vq::NetworkIdentity* vehicle = bed.LocalVehicle(bed.host());
  EXPECT_NE(vehicle, nullptr);
  return *vehicle->gameObject().GetComponent<T>();
}

template <class T>
T* CopyOn(vq::Device& client, const vq::NetworkBehaviour& original) {
  return NetTestbed::FindBehaviour<T>(client, original.netId());
}

vq::GameObject* SpawnEnemy(NetTestbed& bed) {
  vq::GameObject* enemy = nullptr;
  On(bed.host(), [&] {
    enemy = bed.Net(bed.host()).SpawnFromTemplate(vqtest::kTestEnemyTemplate, {1, 0, 1}, {1, 0, 0, 0});
  });
  EXPECT_NE(enemy, nullptr);
  return enemy;
}

TEST(ReplicationChanges, EveryChangeReachesTheClients) {
  struct Case {
    const char* what;
    // Makes the change on the host (stepping as it needs); true once the client shows it.
    std::function<std::function<bool()>(NetTestbed&)> run;
  };
  const Case cases[] = {
      {"a behaviour changes while another of its object waits for its interval",
       [](NetTestbed& bed) -> std::function<bool()> {
         TestShoot& shoot = HostVehicleBehaviour<TestShoot>(bed);
         TestPlayer& player = HostVehicleBehaviour<TestPlayer>(bed);
         shoot.syncInterval = 5.0f;
         On(bed.host(), [&] { shoot.weaponIndex.Set(1); });
         bed.StepFrames(2);  // sent: the shoot now waits five seconds to send again
         On(bed.host(), [&] { shoot.weaponIndex.Set(2); });
         bed.StepFrames(1);
         On(bed.host(), [&] { player.syncInput.Set({3, 4}); });
         // Only a tenth of a second for the player's change, long before the shoot's is due.
         return [&bed, &player] {
           auto* copy = CopyOn<TestPlayer>(bed.client(0), player);
           return copy && copy->syncInput.value() == glm::vec2(3, 4);
         };
       }},
      {"the waiting behaviour is sent once its interval is over",
       [](NetTestbed& bed) -> std::function<bool()> {
         TestShoot& shoot = HostVehicleBehaviour<TestShoot>(bed);
         TestPlayer& player = HostVehicleBehaviour<TestPlayer>(bed);
         shoot.syncInterval = 0.5f;
         On(bed.host(), [&] { shoot.weaponIndex.Set(1); });
         bed.StepFrames(2);
         On(bed.host(), [&] { shoot.weaponIndex.Set(2); });
         bed.StepFrames(1);
         On(bed.host(), [&] { player.syncInput.Set({3, 4}); });
         bed.StepFrames(28);  // the player's change went: its object stays listed for the shoot
         return [&bed, &shoot] { return CopyOn<TestShoot>(bed.client(0), shoot)->weaponIndex.value() == 2; };
       }},
      {"a change after the mask was cleared by hand",
       [](NetTestbed& bed) -> std::function<bool()> {
         TestState& state = *bed.host().FindComponent<TestState>();
         On(bed.host(), [&] {
           state.enemies.Set(7);
           state.ClearDirtyMask();
           state.enemies.Set(8);
         });
         return [&bed] { return bed.client(0).FindComponent<TestState>()->enemies.value() == 8; };
       }},
      {"a dirty bit set without a setter",
       [](NetTestbed& bed) -> std::function<bool()> {
         TestState& state = *bed.host().FindComponent<TestState>();
         bed.StepFrames(2);
         // The client's copy is changed behind the host's back; only a send of the
         // host's value puts it right.
         On(bed.client(0), [&] { bed.client(0).FindComponent<TestState>()->killTime.Set(9.0f); });
         On(bed.host(), [&] { state.SetDirtyBit(3); });
         return [&bed] { return bed.client(0).FindComponent<TestState>()->killTime.value() == 0.0f; };
       }},
      {"an object destroyed while listed, then another spawned and changed",
       [](NetTestbed& bed) -> std::function<bool()> {
         vq::GameObject* doomed = SpawnEnemy(bed);
         doomed->GetComponent<TestEnemy>()->syncInterval = 5.0f;
         On(bed.host(), [&] { doomed->GetComponent<TestEnemy>()->health.Set(50.0f); });
         bed.StepFrames(2);
         On(bed.host(), [&] {
           doomed->GetComponent<TestEnemy>()->health.Set(40.0f);  // waits, listed
           bed.host().Destroy(*doomed);
         });
         vq::GameObject* next = SpawnEnemy(bed);
         bed.StepFrames(1);
         TestEnemy& enemy = *next->GetComponent<TestEnemy>();
         On(bed.host(), [&] { enemy.health.Set(30.0f); });
         return [&bed, &enemy] {
           auto* copy = CopyOn<TestEnemy>(bed.client(0), enemy);
           return copy && copy->health.value() == 30.0f;
         };
       }},
      {"a change in the frame the object is spawned, then one after",
       [](NetTestbed& bed) -> std::function<bool()> {
         vq::GameObject* object = SpawnEnemy(bed);
         TestEnemy& enemy = *object->GetComponent<TestEnemy>();
         On(bed.host(), [&] { enemy.health.Set(60.0f); });
         bed.StepFrames(2);
         On(bed.host(), [&] { enemy.isFrozen.Set(true); });
         return [&bed, &enemy] {
           auto* copy = CopyOn<TestEnemy>(bed.client(0), enemy);
           return copy && copy->health.value() == 60.0f && copy->isFrozen.value();
         };
       }},
      {"a change waiting when the session ends, then one in the next session",
       [](NetTestbed& bed) -> std::function<bool()> {
         TestState* state = bed.host().FindComponent<TestState>();
         state->syncInterval = 5.0f;
         On(bed.host(), [&] { state->enemies.Set(1); });
         bed.StepFrames(2);
         On(bed.host(), [&] { state->enemies.Set(2); });  // waits, listed
         On(bed.host(), [&] { bed.Net(bed.host()).StopHost(); });
         bed.StepFrames(5);
         EXPECT_TRUE(bed.StartAll());
         state = bed.host().FindComponent<TestState>();
         state->syncInterval = 0.1f;
         On(bed.host(), [&] { state->enemies.Set(3); });
         return [&bed] {
           TestState* copy = bed.client(0).FindComponent<TestState>();
           return copy && copy->netId() != 0 && copy->enemies.value() == 3;
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetTestbed bed({.clients = 1});
    ASSERT_TRUE(bed.StartAll());
    const std::function<bool()> shown = c.run(bed);
    EXPECT_TRUE(bed.StepUntil(shown, 9)) << "not on the client within 0.15 s";
  }
}

// Clients have always read a frame's updates in network id order; the list of changed
// objects is unordered, so its due objects must be sorted before they are sent.
TEST(ReplicationChanges, UpdatesLeaveInNetworkIdOrder) {
  NetTestbed bed({.clients = 1});
  auto sent = std::make_shared<vqtest::CaptureLog>();
  bed.Net(bed.host())
      .SetTransport(std::make_shared<vqtest::CapturingTransport>(bed.network().TransportFor("host"), sent, "host"));
  ASSERT_TRUE(bed.StartAll());
  std::vector<TestEnemy*> enemies;
  for (int i = 0; i < 6; ++i) enemies.push_back(SpawnEnemy(bed)->GetComponent<TestEnemy>());
  bed.StepFrames(2);
  sent->messages.clear();
  // Changed last to first, with the vehicle (the lowest id) in the middle.
  On(bed.host(), [&] {
    for (int i = 5; i >= 0; --i) {
      enemies[static_cast<std::size_t>(i)]->health.Set(static_cast<float>(i));
      if (i == 3) HostVehicleBehaviour<TestPlayer>(bed).syncInput.Set({1, 2});
    }
  });
  bed.StepFrames(1);
  std::vector<std::uint32_t> order;
  for (const auto& m : sent->messages) {
    if (m.id != static_cast<std::uint8_t>(vq::MessageId::Update)) continue;
    vq::NetReader reader(std::span(m.bytes).subspan(vq::kMessageHeaderBytes));
    vq::UpdateMessage update;
    ASSERT_TRUE(update.Read(reader));
    order.push_back(update.netId);
  }
  ASSERT_EQ(order.size(), 7u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

}  // namespace
