/*
 * Describes the player's vehicle as a template: BuildVehicle puts the physics, the looks, the
 * networked components and the helpers on one root object. Parts are made before the components
 * that refer to them, and Health and PlayerStats come before the gun and the revive pieces, which
 * take both. VehicleStartPosition gives the places where vehicles begin.
 */
#include "scenes/VehicleTemplate.hpp"

#include <cmath>

#include "GunTemplate.hpp"
#include "PresentationParts.hpp"
#include "ReviveTemplate.hpp"
#include "core/PlayerDisconnect.hpp"
#include "core/SyncTransform.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"
#include "powerups/PowerUpsHandler.hpp"
#include "scenes/ArenaLayout.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/KeepInArena.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {

using T = VehicleTuning;

// Eight places evenly round a circle, since 6.2831853 is a full turn in radians. Index 0 is at (0,
// -R) in x and z, index 2 a quarter further at (R, 0), and index 8 falls on index 0 again.
glm::vec3 VehicleStartPosition(int index) {
  const float angle = static_cast<float>(index) * 6.2831853f / 8.0f;
  return {T::kStartRingRadius * std::sin(angle), T::kStartHeight, -T::kStartRingRadius * std::cos(angle)};
}

namespace {
// Returns the object and not the renderable, so the caller can go on to turn it, as the wheels
// need.
vq::GameObject& Part(vq::Device& device, vq::GameObject& parent, const char* name, vq::Shape shape, glm::vec3 size,
                     glm::vec3 position, const char* material, glm::vec4 colour) {
  vq::GameObject& o = device.CreateObject(name, &parent);
  o.transform().SetLocalPosition(position);
  o.AddComponent<vq::Renderable>(shape, size, material, colour);
  return o;
}

void BuildVehicle(vq::GameObject& root) {
  vq::Device& device = root.device();
  root.SetTag("Player");
  root.SetLayer(arena::kLayerPlayer);
  root.AddComponent<vq::NetworkIdentity>();

  auto& body = root.AddComponent<vq::Rigidbody>(T::kBody);
  root.AddComponent<vq::BoxCollider>(T::kCollider);

  // Looks: the body on the chassis (the turret comes with the gun); the wheel assembly turns to face the stick.
  Part(device, root, "Body", vq::Shape::Box, {1.0f, 0.45f, 1.5f}, {0, 0.6f, 0}, "body", T::kBodyColour);
  vq::GameObject& wheelsHolder = device.CreateObject("WheelsHolder", &root);
  // The holder carries the 0.35 height, so the axle and the wheels below it are placed at local
  // height 0 and turn about its centre.
  wheelsHolder.transform().SetLocalPosition({0, 0.35f, 0});
  Part(device, wheelsHolder, "Axle", vq::Shape::Box, {1.4f, 0.12f, 0.12f}, {0, 0, 0}, "axle", T::kAxleColour);
  // The wheels spin about their node's local z axis, so that node's z is the axle:
  // it is turned a quarter about up, and the wheels sit along its z.
  vq::GameObject& wheels = device.CreateObject("Wheels", &wheelsHolder);
  wheels.transform().SetLocalRotation(vq::YawRotation(90.0f));
  // A quarter turn about x brings the cylinder's y axis onto z, the line the wheels spin about.
  const glm::quat wheelAxisAlongZ = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  for (float side : {-1.0f, 1.0f}) {
    Part(device, wheels, side < 0 ? "LeftWheel" : "RightWheel", vq::Shape::Cylinder, {0.7f, 0.25f, 0.7f},
         {0, 0, 0.72f * side}, "wheel", T::kWheelColour)
        .transform()
        .SetLocalRotation(wheelAxisAlongZ);
  }

  vq::GameObject& dustObject = device.CreateObject("Dust", &root);
  // Just behind the body, whose 1.5 length ends at z = -0.75, and close to the ground.
  dustObject.transform().SetLocalPosition({0, 0.1f, -0.8f});
  auto& dust = dustObject.AddComponent<vq::ParticleSystem>(T::kDust);

  vq::GameObject& miniMap = device.CreateObject("MiniMapCamera", &root);
  miniMap.transform().SetLocalPosition({0, 30, 0});
  // From 30 above the vehicle, the quarter turn about x points the camera straight down. It is
  // marked as not main so that it does not stand in for the scene's own camera.
  miniMap.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  miniMap.AddComponent<vq::Camera>().isMain = false;

  auto& health = root.AddComponent<Health>();
  auto& player = root.AddComponent<Player>();
  player.rb = body;
  player.wheelsHolder = wheelsHolder;
  player.wheels = wheels;
  player.dust = dust;
  player.miniMapCamera = miniMap;
  player.health = health;
  player.rotationSpeed = T::kRotationSpeed;
  player.maxVelocity = T::kMaxVelocity;
  player.forwardSpeed = T::kForwardSpeed;
  player.syncInterval = T::kStickSyncInterval;

  auto& keeper = root.AddComponent<KeepInArena>();
  keeper.rb = body;
  keeper.floor = arena::kVehicleFloor;
  keeper.solidMask = arena::kSolidMask;
  keeper.blockMask = T::kPutBackBlockMask;
  // The middle is the collider's own centre, and restHeight is the height vehicles start at.
  // Taking both from the shared tuning keeps the put-back place in step when either changes.
  keeper.middle = T::kCollider.center;
  keeper.clearance = T::kPutBackClearance;
  keeper.restHeight = T::kStartHeight;

  auto& sync = root.AddComponent<SyncTransform>();
  // The owning client decides where the vehicle is; the root itself is the transform that gets
  // synchronised.
  sync.clientAuthority = true;
  sync.target = root;
  sync.smoothTime = T::kSmoothTime;
  sync.rotationSpeed = T::kRotationSmoothing;
  sync.syncInterval = T::kSyncInterval;

  auto& stats = root.AddComponent<PlayerStats>();
  // The builders return the component they add, so its interval can be set in place. The gun uses
  // the same interval as Player, the stick one, while the revive state uses the general one.
  BuildGun(root, health, stats).syncInterval = T::kStickSyncInterval;
  BuildRevive(root, health, stats).syncInterval = T::kSyncInterval;
  root.AddComponent<PowerUpsHandler>();
  BuildPlayerPresentation(root, T::kSyncInterval);
  root.AddComponent<PlayerDisconnect>().syncInterval = T::kSyncInterval;
}
}  // namespace

void RegisterVehicleTemplate(vq::Device& device) { device.templates().Register(T::kTemplateName, BuildVehicle); }

}  // namespace velquor
