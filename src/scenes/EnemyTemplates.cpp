#include "EnemyTemplates.hpp"

#include <cmath>

#include "core/SyncTransform.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemyLook.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/EnemyLayout.hpp"

namespace velquor {

namespace {

using enemy::SizeSpec;

vq::ParticleSystem& Effect(vq::Device& device, vq::GameObject& parent, const char* name, glm::vec3 position,
                           const vq::ParticleSystemDef& settings) {
  vq::GameObject& o = device.CreateObject(name, &parent);
  o.transform().SetLocalPosition(position);
  auto& fx = o.AddComponent<vq::ParticleSystem>();
  fx.settings = settings;
  return fx;
}

vq::ParticleSystemDef Burst(glm::vec4 colour, int count, float size) {
  vq::ParticleSystemDef s;
  s.loop = false;
  s.emissionRate = 0.0f;
  s.burstCount = count;
  s.duration = 0.6f;
  s.lifetime = 0.9f;
  s.startSpeed = 1.6f;
  s.startSize = size;
  s.spread = 1.0f;
  s.gravity = {0.0f, -1.0f, 0.0f};
  s.color = colour;
  return s;
}

vq::ParticleSystemDef Aura(glm::vec4 colour) {
  vq::ParticleSystemDef s;
  s.emissionRate = 14.0f;
  s.lifetime = 0.7f;
  s.startSpeed = 0.6f;
  s.startSize = 0.18f;
  s.spread = 1.0f;
  s.color = colour;
  return s;
}

vq::SoundSource& Sound(vq::GameObject& root, const char* clip, float volume) {
  auto& sound = root.AddComponent<vq::SoundSource>();
  sound.clip = clip;
  sound.volume = volume;
  return sound;
}

// The model's poses: a bob that quickens with "WalkSpeed", a lunge forward on
// "Attack" that settles back into the bob, and a fall onto its back on "Dead".
void AddAnimations(vq::Animator& animator, const SizeSpec& spec) {
  vq::Ref<vq::Animator> self(&animator);
  const float baseY = spec.modelSize.y * 0.5f;
  // The clips read and fire parameters every frame: by number, resolved here once.
  const int walkSpeed = animator.ParameterId("WalkSpeed");
  const int walk = animator.ParameterId("Walk");
  auto bob = [self, baseY, walkSpeed](vq::GameObject& o) {
    const vq::Animator* a = self.get();
    const float speed = a ? a->GetFloat(walkSpeed) : 0.0f;
    const float phase = static_cast<float>(o.device().clock().time()) * enemy::kBobPerSpeed * speed * 6.2831853f;
    const float lift = speed > 0.05f ? std::abs(std::sin(phase)) * enemy::kBobHeight : 0.0f;
    return glm::vec3(0.0f, baseY + lift, 0.0f);
  };
  animator.AddState("Idle", vq::Animator::Clip{1.0f, true, [baseY](vq::GameObject& o, float) {
                                                 o.transform().SetLocalPosition({0.0f, baseY, 0.0f});
                                               }});
  animator.AddState("Walk", vq::Animator::Clip{1.0f, true, [bob](vq::GameObject& o, float) {
                                                 o.transform().SetLocalPosition(bob(o));
                                                 o.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
                                               }});
  // The lunge hands back to the walk when it is done, so a longer contact lunges again.
  animator.AddState("Attack",
                    vq::Animator::Clip{enemy::kAttackSeconds, false, [self, bob, walk](vq::GameObject& o, float t) {
                                         const float lunge = std::sin(t * 3.14159265f) * enemy::kLungeDistance;
                                         o.transform().SetLocalPosition(bob(o) + glm::vec3(0, 0, lunge));
                                         if (vq::Animator* a = self.get(); a && t >= 1.0f) a->SetTrigger(walk);
                                       }});
  animator.AddState("Dead",
                    vq::Animator::Clip{enemy::kDeadSeconds, false, [baseY](vq::GameObject& o, float t) {
                                         const float eased = 1.0f - (1.0f - t) * (1.0f - t);
                                         o.transform().SetLocalRotation(
                                             glm::angleAxis(glm::radians(-90.0f * eased), glm::vec3(1, 0, 0)));
                                         o.transform().SetLocalPosition({0.0f, baseY * (1.0f - 0.6f * eased), 0.0f});
                                       }});
  animator.AddTriggerTransition("Idle", "Walk", "Walk");
  animator.AddTriggerTransition("Walk", "Attack", "Attack");
  animator.AddTriggerTransition("Attack", "Walk", "Walk");
  animator.AddTriggerTransition("", "Dead", "Dead");
}

// One piece of the silhouette under the model, hidden until the body shows.
EnemyLook::Piece BuildPiece(vq::GameObject& model, const enemy::PartSpec& part, glm::vec4 skinColour) {
  vq::GameObject& o = model.device().CreateObject(part.name, &model);
  o.transform().SetLocalPosition(part.position);
  o.transform().SetLocalRotation(glm::quat(glm::radians(part.turnDegrees)));
  const bool skin = part.paint == enemy::Paint::Skin;
  const glm::vec4 colour = skin ? skinColour * part.colour : part.colour;
  auto& look = o.AddComponent<vq::Renderable>(part.shape, part.size, skin ? "enemy" : "enemy_detail", colour);
  look.emissive = glm::vec3(part.colour) * part.glow;
  look.castShadows = part.castShadows;
  look.SetEnabled(false);
  return EnemyLook::Piece{look, skin, colour, look.emissive};
}

void BuildEnemy(vq::GameObject& root, const SizeSpec& spec) {
  vq::Device& device = root.device();
  root.SetTag("Enemy");
  root.SetLayer(arena::kLayerEnemy);
  root.AddComponent<vq::NetworkIdentity>();

  auto& rb = root.AddComponent<vq::Rigidbody>();
  rb.SetMass(spec.mass);
  rb.SetUseGravity(false);  // the agent keeps it on the mesh
  rb.SetConstraints(vq::kFreezeRotation);
  rb.SetKinematic(true);  // until a vehicle comes near
  auto& capsule = root.AddComponent<vq::CapsuleCollider>(spec.radius, spec.height, glm::vec3(0, spec.height * 0.5f, 0));

  auto& agent = root.AddComponent<vq::NavMeshAgent>();
  agent.SetRadius(spec.radius);
  agent.SetHeight(spec.height);
  agent.SetAcceleration(enemy::kAgentAcceleration);
  agent.SetAngularSpeed(enemy::kAgentAngularSpeed);
  agent.SetStoppingDistance(enemy::kAgentStoppingDistance);
  // Rising, it stands where it was put; its chase sets how carefully it steers.
  agent.SetAvoidanceQuality(vq::AvoidanceQuality::Low);

  // The body node rises and sinks; the model under it is animated, its pieces with it.
  vq::GameObject& body = device.CreateObject("Body", &root);
  vq::GameObject& model = device.CreateObject("Model", &body);
  model.transform().SetLocalPosition({0.0f, spec.modelSize.y * 0.5f, 0.0f});
  auto& look = model.AddComponent<vq::Renderable>(spec.bodyShape, spec.modelSize, "enemy", spec.colour);
  look.SetEnabled(false);  // shown at birth
  auto& looks = root.AddComponent<EnemyLook>();
  looks.body = look;
  for (const enemy::PartSpec& part : spec.parts) looks.pieces.push_back(BuildPiece(model, part, spec.colour));
  auto& animator = model.AddComponent<vq::Animator>();
  AddAnimations(animator, spec);

  vq::GameObject& arrow = device.CreateObject("Arrow", &root);
  arrow.transform().SetLocalPosition({0.0f, spec.height + 0.4f, 0.0f});
  arrow
      .AddComponent<vq::Renderable>(vq::Shape::Box, glm::vec3(0.18f, 0.18f, 0.18f), "enemy_arrow",
                                    glm::vec4(1.0f, 0.3f, 0.2f, 1.0f))
      .castShadows = false;

  auto& ai = root.AddComponent<EnemyAI>();
  ai.enemyType = static_cast<EnemyAI::EnemyType>(spec.enemyType);
  ai.ai = agent;
  ai.rb = rb;
  ai.body = body;
  ai.skinnedMesh = look;
  ai.animator = animator;
  ai.capsuleCollider = capsule;
  ai.bornDust = Effect(device, root, "BornDust", {0, 0.1f, 0}, Burst({0.6f, 0.5f, 0.38f, 0.8f}, 18, 0.4f));
  ai.deadDust = Effect(device, root, "DeadDust", {0, 0.1f, 0}, Burst({0.5f, 0.45f, 0.4f, 0.8f}, 14, 0.35f));
  ai.frozenParticle = Effect(device, root, "Frozen", {0, spec.height * 0.5f, 0}, Aura({0.7f, 0.9f, 1.0f, 0.8f}));
  ai.poisonParticle = Effect(device, root, "Poison", {0, spec.height * 0.5f, 0}, Aura({0.4f, 0.95f, 0.3f, 0.8f}));
  ai.Arrow = arrow;
  looks.enemy = ai;
  ai.attackSound = Sound(root, "Hit", 0.5f);
  ai.deadSound = Sound(root, "Hit", 0.8f);
  ai.damage = spec.damage;
  ai.pathFindingRate = enemy::kPathFindingRate;
  ai.syncInterval = enemy::kSyncInterval;

  auto& sync = root.AddComponent<SyncTransform>();
  sync.clientAuthority = false;
  sync.target = root;
  sync.smoothTime = enemy::kSmoothTime;
  sync.rotationSpeed = enemy::kRotationSmoothing;
  sync.syncInterval = enemy::kPoseSyncInterval;
}

}  // namespace

void RegisterEnemyTemplates(vq::Device& device) {
  for (const SizeSpec& spec : enemy::kSizes)
    device.templates().Register(spec.templateName, [&spec](vq::GameObject& root) { BuildEnemy(root, spec); });
}

}  // namespace velquor
