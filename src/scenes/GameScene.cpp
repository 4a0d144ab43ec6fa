#include "scenes/GameScene.hpp"

#include "core/GameState.hpp"
#include "core/UIReferences.hpp"
#include "enemies/BuildingOcclusion.hpp"
#include "enemies/EnemySpawner.hpp"
#include "enemies/SpawnPoint.hpp"
#include "core/PlayerList.hpp"
#include "lobby/WaitingPlayers.hpp"
#include "JoinScreen.hpp"
#include "vehicle/Player.hpp"
#include "platform/audio/DeviceAudio.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/device/Assets.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/ProgressionStartUp.hpp"
#include "scenes/Arena.hpp"
#include "scenes/MenuScene.hpp"
#include "BulletTemplates.hpp"
#include "CombatHud.hpp"
#include "EnemyTemplates.hpp"
#include "GameHud.hpp"
#include "RoundOverScreen.hpp"
#include "PresentationParts.hpp"
#include "ProgressionScreens.hpp"
#include "LostConnectionTemplate.hpp"
#include "PowerUpTemplates.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/EnemyLayout.hpp"
#include "scenes/VehicleTemplate.hpp"
#include "WaveHud.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "vehicle/CameraFollow.hpp"
#include "vehicle/CameraShake.hpp"

namespace velquor {

using L = GameSceneLayout;

namespace {

// Looks of the arena's pieces: the ground, walls, buildings (normal and see-through)
// and stones.
void ArenaLook(vq::GameObject& look, ArenaPiece piece, int lookIndex, const glm::vec3& size) {
  switch (piece) {
    case ArenaPiece::Ground:
      look.AddComponent<vq::Renderable>(vq::Shape::Box, size, "ground", glm::vec4(0.47f, 0.62f, 0.36f, 1.0f)).isStatic =
          true;
      break;
    case ArenaPiece::Wall:
      look.AddComponent<vq::Renderable>(vq::Shape::Box, size, "wall", glm::vec4(0.55f, 0.5f, 0.45f, 1.0f)).isStatic =
          true;
      break;
    case ArenaPiece::Building: {
      const glm::vec4 colour =
          lookIndex == 0 ? glm::vec4(0.82f, 0.78f, 0.7f, 1.0f) : glm::vec4(0.82f, 0.78f, 0.7f, 0.35f);
      auto& r = look.AddComponent<vq::Renderable>(vq::Shape::Box, size,
                                                  lookIndex == 0 ? "building" : "building_seethrough", colour);
      r.offset = {0.0f, 0.5f, 0.0f};  // the look's origin is on the ground
      r.castShadows = lookIndex == 0;
      r.isStatic = true;
      break;
    }
    case ArenaPiece::Stone:
      look.AddComponent<vq::Renderable>(vq::Shape::Sphere, size, "stone", glm::vec4(0.5f, 0.5f, 0.52f, 1.0f));
      break;
  }
}

void BuildOuterField(vq::Device& device, vq::GameObject& arenaRoot) {
  vq::GameObject& field = device.CreateObject("OuterField", &arenaRoot);
  field.transform().SetPosition({0.0f, arena::kOuterFieldTop - arena::kOuterFieldSize.y * 0.5f, 0.0f});
  auto& look = field.AddComponent<vq::Renderable>(vq::Shape::Box, arena::kOuterFieldSize, "outer_field",
                                                  glm::vec4(0.4f, 0.54f, 0.33f, 1.0f));
  look.castShadows = false;
  look.isStatic = true;
}

void BuildLanguageManager(vq::Device& device) {
  // The manager normally comes from the first scene and lives across loads; a game
  // scene started on its own makes one, and a later copy removes itself.
  if (LanguageManager::Instance()) return;
  auto table = vq::Assets::Of(device).ReadText(LanguageManager::kTableAsset);
  auto& manager = device.CreateObject("LanguageManager").AddComponent<LanguageManager>();
  manager.fileContent = table.value_or("ID;English;Spanish\n");
}

// The music, and how many of each busy sound may play at once.
void BuildSound(vq::Device& device) {
  vq::DeviceAudio::Of(device).MakeInBackground("Music");  // not in the way of the first frame
  vq::AudioEngine& engine = vq::DeviceAudio::Of(device).engine();
  for (const auto& limit : L::kVoiceLimits) engine.SetVoiceLimit(limit.clip, limit.voices);
  auto& music = device.CreateObject("Music").AddComponent<vq::SoundSource>();
  music.clip = "Music";
  music.group = "Music";
  music.loop = true;
  music.volume = L::kMusicVolume;
  music.playOnAwake = true;
}

void BuildCameraRig(vq::Device& device) {
  vq::GameObject& rig = device.CreateObject("CameraRig");
  auto& follow = rig.AddComponent<CameraFollow>();
  follow.offset = L::kCameraOffset;
  follow.startDamping = L::kCameraStartDamping;
  follow.damping = L::kCameraDamping;
  // A building in the camera's line to the local vehicle turns see-through: the line
  // ends at the vehicle itself, since the rig trails it by its damping.
  auto& occlusion = rig.AddComponent<BuildingOcclusion>();
  occlusion.offset = L::kOcclusionOffset;
  occlusion.layerMask = arena::kOcclusionMask;
  occlusion.subject = []() -> const vq::GameObject* {
    const Player* local = Player::Instance().get();
    return local ? &local->gameObject() : nullptr;
  };
  vq::GameObject& camera = device.CreateObject("Main Camera", &rig);
  camera.SetTag("MainCamera");
  camera.transform().SetLocalPosition(L::kCameraLocalPosition);
  camera.transform().SetLocalRotation(glm::angleAxis(glm::radians(L::kCameraPitchDegrees), glm::vec3(1, 0, 0)));
  camera.AddComponent<vq::Camera>().fieldOfView = L::kCameraFieldOfView;
  camera.AddComponent<CameraShake>();
  follow.audioListener = device.CreateObject("AudioListener");
}

// The roster and the waiting banner are networked scene objects: every device builds
// them, and the host's copies are the ones that decide.
void BuildLobbyObjects(vq::Device& device) {
  vq::GameObject& roster = device.CreateObject("PlayerList");
  roster.AddComponent<vq::NetworkIdentity>();
  roster.AddComponent<PlayerList>();

  vq::GameObject& banner = device.CreateObject("WaitingPlayers");
  banner.AddComponent<vq::NetworkIdentity>();
  vq::Text& label = BuildWaitingBannerLook(device, banner);
  auto& group = banner.AddComponent<vq::CanvasGroup>();
  auto& animator = banner.AddComponent<vq::Animator>();
  animator.AddState("Shown", {});
  vq::Ref<vq::CanvasGroup> groupRef(&group);
  animator.AddState("Disappear", vq::Animator::Clip{1.0f, false, [groupRef](vq::GameObject&, float t) {
                                                      if (vq::CanvasGroup* g = groupRef.get()) g->alpha = 1.0f - t;
                                                    }});
  animator.AddTriggerTransition("Shown", "Disappear", "Disappear");
  auto& waiting = banner.AddComponent<WaitingPlayers>();
  waiting.animator = animator;
  waiting.text = label;
  BuildWaitingHostAddress(device, banner);
}

// The match state, the wave spawner with the arena's spawn points and the drops.
void BuildWaveObjects(vq::Device& device, const ArenaObjects& arenaObjects) {
  const WaveHud hud = BuildWaveHud(device);
  vq::GameObject& state = device.CreateObject("GameState");
  state.AddComponent<vq::NetworkIdentity>();
  auto& gameState = state.AddComponent<GameState>();
  gameState.instantKillIndicator = hud.instantKillIndicator;
  gameState.waveSound = hud.waveSound;
  gameState.indicators = BuildTeammateIndicators(device);

  vq::GameObject& spawnerObject = device.CreateObject("EnemySpawner");
  spawnerObject.AddComponent<vq::NetworkIdentity>();
  auto& spawner = spawnerObject.AddComponent<EnemySpawner>();
  spawner.enemies.assign(enemy::kSpawnMix.begin(), enemy::kSpawnMix.end());
  spawner.interval = enemy::kWaveInterval;
  spawner.rate = enemy::kSpawnRate;
  spawner.difficultyCsv = vq::Assets::Of(device).ReadText(enemy::kDifficultyAsset).value_or("");
  for (const auto& pointRef : arenaObjects.spawnPoints)
    if (vq::GameObject* point = pointRef.get()) {
      auto& spawnPoint = point->AddComponent<SpawnPoint>();
      spawnPoint.layerMask = arena::kSpawnBlockMask;
      spawner.spawnPoints.emplace_back(&spawnPoint);
    }

  vq::GameObject& drops = device.CreateObject("PowerUpSpawner");
  drops.AddComponent<vq::NetworkIdentity>();
  ConfigurePowerUpSpawner(drops.AddComponent<PowerUpSpawner>());
}

}  // namespace

void BuildGameScene(vq::Device& device) {
  BuildLanguageManager(device);
  ProgressionStartUp(device);  // for runs that come straight here, without the menu
  const ArenaObjects arenaObjects = BuildArena(device, ArenaLook);
  if (vq::GameObject* arenaRoot = arenaObjects.root.get()) BuildOuterField(device, *arenaRoot);
  BuildGameHud(device);
  BuildCombatHud(device);
  BuildCameraRig(device);
  BuildSound(device);
  BuildLobbyObjects(device);
  BuildLostConnection(device);
  BuildWaveObjects(device, arenaObjects);
  BuildGamePause(device);
  BuildRoundOverScreen(device);
  if (vq::GameObject* hud = device.FindObject("HUD")) BuildQualityHelpers(device, *hud);
}

void RegisterGameContent(vq::Device& device) {
  RegisterVehicleTemplate(device);
  RegisterBulletTemplates(device);
  RegisterEnemyTemplates(device);
  RegisterPowerUpTemplates(device);
  device.scenes().Register(L::kSceneName, BuildGameScene);
  // The start-up logo and the menu, where a device goes when it leaves a match.
  RegisterMenuContent(device);
}

void ConfigureGameSession(vq::NetworkManager& net) {
  net.settings.onlineScene = L::kSceneName;
  net.settings.offlineScene = L::kMenuSceneName;
  net.settings.playerTemplate = VehicleTuning::kTemplateName;
  // A dropped device has this long to come back to its own vehicle; meanwhile the
  // vehicle stands still, out of play.
  net.settings.rejoinSeconds = GameSceneLayout::kRejoinSeconds;
  net.onPlayerParked = [](vq::NetworkIdentity& vehicle) {
    if (Player* player = vehicle.gameObject().GetComponent<Player>()) player->Still();
  };
  // Each new vehicle takes the first start place that no vehicle stands on, so a
  // player who rejoins does not land on top of another.
  net.playerStartPose = [](vq::ConnectionId, int index) {
    constexpr int kPlaces = 8;
    constexpr float kClearance = 1.5f;
    for (int i = 0; i < kPlaces; ++i) {
      const glm::vec3 place = VehicleStartPosition((index + i) % kPlaces);
      bool taken = false;
      if (PlayerList* roster = PlayerList::Instance().get())
        for (const auto& p : roster->players)
          if (const Player* v = p.get();
              v && vq::SqrDistance(v->transform().position(), place) < kClearance * kClearance)
            taken = true;
      if (!taken) return std::make_pair(place, vq::IdentityRotation());
    }
    return std::make_pair(VehicleStartPosition(index), vq::IdentityRotation());
  };
}

}  // namespace velquor
