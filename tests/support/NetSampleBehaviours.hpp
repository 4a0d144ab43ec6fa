#pragma once
// Small networked classes with the layouts of the game's edge cases, for the network
// tests, the fuzz target and the benchmark. Their names start with "Test" so they
// never clash with the game's own classes in the process-wide call registry.
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace vqtest {

// Like the match state: int with a change hook on bit 0, int, bool, float.
class TestState : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "TestState"; }
  vq::SyncVar<int> waves{*this, 0, "waves", &TestState::SyncWaves};
  vq::SyncVar<int> enemies{*this, 1, "enemies"};
  vq::SyncVar<bool> instantKill{*this, 2, "instantKill"};
  vq::SyncVar<float> killTime{*this, 3, "killTime"};

  std::vector<std::pair<int, int>> hookCalls;
  // When set, the hook sets `waves` again (the guard must stop a second hook call).
  int setFromHook = -1;

 private:
  void SyncWaves(int oldValue, int newValue) {
    hookCalls.emplace_back(oldValue, newValue);
    if (setFromHook >= 0) waves.Set(setFromHook);
  }
};

// Like the gun: bool, int, vec2, and commands with an object argument.
class TestShoot : public vq::NetworkBehaviour {
  void OnCmdSyncShoot(bool value) { shoot.Set(value); }
  void OnCmdSyncInput(glm::vec2 value) {
    inputs.push_back(value);
    syncInput.Set(value);
  }
  void OnCmdMakeDamage(vq::GameObject* enemy, float damage, std::string effect) {
    damages.push_back(Damage{enemy, enemy != nullptr, damage, std::move(effect)});
  }

 public:
  std::string_view networkClassName() const override { return "TestShoot"; }
  vq::SyncVar<bool> shoot{*this, 0, "shoot"};
  vq::SyncVar<int> weaponIndex{*this, 1, "weaponIndex"};
  vq::SyncVar<glm::vec2> syncInput{*this, 2, "syncInput"};

  VQ_COMMAND(TestShoot, CmdSyncShoot);
  VQ_COMMAND(TestShoot, CmdSyncInput);
  VQ_COMMAND(TestShoot, CmdMakeDamage);

  struct Damage {
    vq::GameObject* enemy;
    bool enemyWasSet;
    float damage;
    std::string effect;
  };
  std::vector<Damage> damages;
  std::vector<glm::vec2> inputs;  // every CmdSyncInput the host ran, in arrival order
};

// Like the vehicle's driver: a command with the same name as TestShoot's.
class TestPlayer : public vq::NetworkBehaviour {
  void OnCmdSyncInput(glm::vec2 value) { syncInput.Set(value); }

 public:
  std::string_view networkClassName() const override { return "TestPlayer"; }
  vq::SyncVar<glm::vec2> syncInput{*this, 0, "syncInput"};
  VQ_COMMAND(TestPlayer, CmdSyncInput);
};

// A string variable and a string command.
class TestName : public vq::NetworkBehaviour {
  void OnCmdSendNameToServer(vq::NetString name) { playerName.Set(name); }

 public:
  std::string_view networkClassName() const override { return "TestName"; }
  vq::SyncVar<vq::NetString> playerName{*this, 0, "playerName"};
  VQ_COMMAND(TestName, CmdSendNameToServer);
};

// Like an enemy: float, bool, bool and a client RPC with an enum argument.
class TestEnemy : public vq::NetworkBehaviour {
 public:
  enum class EnemyState : int { Poison = 0, Frozen = 1 };

 private:
  void OnRpcEnemyState(EnemyState state) { statesReceived.push_back(state); }

 public:
  std::string_view networkClassName() const override { return "TestEnemy"; }
  vq::SyncVar<float> health{*this, 0, "health", 100.0f};
  vq::SyncVar<bool> isFrozen{*this, 1, "isFrozen"};
  vq::SyncVar<bool> isPoison{*this, 2, "isPoison"};

  VQ_CLIENT_RPC(TestEnemy, RpcEnemyState);

  std::vector<EnemyState> statesReceived;
};

// Like the spawners: networked, with nothing to replicate.
class TestSpawner : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "TestSpawner"; }
};

// Names of the sample content.
inline constexpr const char* kTestPlayerTemplate = "TestVehicle";
inline constexpr const char* kTestEnemyTemplate = "TestEnemy";
inline constexpr const char* kTestOnlineScene = "TestArena";
inline constexpr const char* kTestOfflineScene = "TestMenu";

// Registers the sample vehicle and enemy templates and the online scene (a match
// state and a spawner) and an empty offline scene.
inline void RegisterSampleContent(vq::Device& device) {
  vq::SetUpNetworkClass<TestState>();
  vq::SetUpNetworkClass<TestShoot>();
  vq::SetUpNetworkClass<TestPlayer>();
  vq::SetUpNetworkClass<TestName>();
  vq::SetUpNetworkClass<TestEnemy>();
  vq::SetUpNetworkClass<TestSpawner>();
  device.templates().Register(kTestPlayerTemplate, [](vq::GameObject& root) {
    root.SetTag("Player");
    root.AddComponent<vq::NetworkIdentity>();
    root.AddComponent<TestPlayer>();
    root.AddComponent<TestShoot>();
    root.AddComponent<TestName>();
  });
  device.templates().Register(kTestEnemyTemplate, [](vq::GameObject& root) {
    root.SetTag("Enemy");
    root.AddComponent<vq::NetworkIdentity>();
    root.AddComponent<TestEnemy>();
  });
  device.scenes().Register(kTestOnlineScene, [](vq::Device& d) {
    vq::GameObject& state = d.CreateObject("GameState");
    state.AddComponent<vq::NetworkIdentity>();
    state.AddComponent<TestState>();
    vq::GameObject& spawner = d.CreateObject("EnemySpawner");
    spawner.AddComponent<vq::NetworkIdentity>();
    spawner.AddComponent<TestSpawner>();
  });
  device.scenes().Register(kTestOfflineScene, [](vq::Device& d) { d.CreateObject("Menu"); });
}

}  // namespace vqtest
