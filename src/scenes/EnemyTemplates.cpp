/*
 * Registers one template per entry of enemy::kSizes, each of which assembles a whole enemy under
 * the root object it is given. BuildEnemy puts physics, navigation, AI and networking on the root,
 * and hangs a Body node with the animated Model below it. EnemyLook collects the renderables,
 * tints and health bar, while EnemyAI collects the parts that it drives; the two also refer to
 * each other. The parts must therefore exist before they are linked, and EnemyLook must be added
 * before the pieces and the bar are stored in it.
 */
#include "EnemyTemplates.hpp"

#include <cmath>

#include "GameHudLayout.hpp"
#include "WidgetParts.hpp"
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

// The system hangs under `parent` at a local position, so it moves with the enemy. The settings
// are copied into the component, so a temporary definition may be passed.
vq::ParticleSystem& Effect(vq::Device& device, vq::GameObject& parent, const char* name, glm::vec3 position,
                           const vq::ParticleSystemDef& settings) {
  vq::GameObject& o = device.CreateObject(name, &parent);
  o.transform().SetLocalPosition(position);
  auto& fx = o.AddComponent<vq::ParticleSystem>();
  fx.settings = settings;
  return fx;
}

// A single puff of dust: the steady emission is zero and looping is off, so the particles come
// from `burstCount` alone. The slight downward gravity lets the puff settle.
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

// A haze about the enemy's head while frozen (flakes drifting down) or poisoned
// (bubbles rising); `scale` sizes it to the enemy.
vq::ParticleSystemDef Haze(glm::vec4 colour, float scale, float drift) {
  // Unlike the bursts, this keeps a steady emission and sets no burst. `drift` is the vertical
  // pull, negative for flakes that sink and positive for bubbles that rise. Speed and sizes grow
  // in step with `scale`, while the rate and lifetime are the same for every enemy.
  vq::ParticleSystemDef s;
  s.emissionRate = 18.0f;
  s.lifetime = 0.9f;
  s.startSpeed = 0.9f * scale;
  s.startSize = 0.22f * scale;
  s.endSize = 0.08f * scale;
  s.spread = 1.2f;
  s.gravity = {0.0f, drift, 0.0f};
  s.color = colour;
  return s;
}

// Bits of the enemy's colour flung out and falling as it dies.
vq::ParticleSystemDef DeathBurst(glm::vec4 colour, float scale) {
  vq::ParticleSystemDef s;
  s.loop = false;
  s.emissionRate = 0.0f;
  // The product is cut to a whole number, so a very small scale could leave no particles. The
  // particle limit is then set to the same count, which leaves room for exactly one burst.
  s.burstCount = static_cast<int>(static_cast<float>(enemy::kBurstCount) * scale);
  s.maxParticles = s.burstCount;
  s.duration = enemy::kBurstLifetime;
  s.lifetime = enemy::kBurstLifetime;
  // Speed grows with the square root of the scale, more slowly than the pieces do: at scale 4 they
  // are four times as large but fly only twice as fast.
  s.startSpeed = enemy::kBurstSpeed * std::sqrt(scale);
  s.startSize = enemy::kBurstSize * scale;
  s.endSize = enemy::kBurstSize * scale * 0.3f;
  s.spread = 1.0f;
  s.direction = {0.0f, 0.6f, 0.0f};
  s.gravity = {0.0f, enemy::kBurstGravity, 0.0f};
  // The colour is brightened by 15 % and its alpha forced to 1, whatever alpha the enemy's own
  // colour has.
  s.color = glm::vec4(glm::vec3(colour) * 1.15f, 1.0f);
  return s;
}

EnemyLook::Tint ToTint(const enemy::TintSpec& spec) { return {spec.colour, spec.amount, spec.glow}; }

// The health bar above the capsule: a dark back, the recent loss fading in pale, the
// health left in front.
void BuildHealthBar(vq::Device& device, vq::GameObject& marker, const SizeSpec& spec, EnemyLook& looks) {
  vq::GameObject& canvasObject = device.CreateObject("HealthBar", &marker);
  canvasObject.transform().SetLocalScale(glm::vec3(enemy::kBarCanvasScale));
  const glm::vec2 size{spec.radius * enemy::kBarWidthPerRadius, enemy::kBarHeight};
  auto& canvas = canvasObject.AddComponent<vq::Canvas>();
  canvas.renderMode = vq::Canvas::RenderMode::WorldSpace;
  canvas.sortingOrder = hud::kWorldLabelsSortingOrder;
  // The border is added on both sides, hence the factor of two. The back fills this whole area and
  // the centred bars keep the smaller `size`, so a rim of kBarBorder shows all round.
  canvas.worldSize = size + glm::vec2(2.0f * enemy::kBarBorder);
  const glm::vec2 centre{0.5f, 0.5f};
  widgets::Image(device, "Back", canvasObject, centre, {0.0f, 0.0f}, canvas.worldSize, enemy::kBarBackColour);
  // Trail and fill share one place, size and fill direction, so that their fill amounts can be
  // compared directly: the trail shows only where it is longer than the fill in front of it.
  auto fill = [&](const char* name, glm::vec4 colour) -> vq::UiImage& {
    vq::UiImage& image = widgets::Image(device, name, canvasObject, centre, {0.0f, 0.0f}, size, colour);
    image.fillMethod = vq::UiImage::FillMethod::Horizontal;
    return image;
  };
  looks.barTrail = fill("Trail", enemy::kBarTrailColour);
  looks.barFill = fill("Fill", enemy::kBarColour);
  looks.healthBar = canvasObject;
  looks.barColour = enemy::kBarColour;
  looks.frozenBarColour = enemy::kFrozenBarColour;
  looks.poisonedBarColour = enemy::kPoisonedBarColour;
}

// Each call adds a further source to the same root, so the attack and death clips keep their own
// volumes while sharing the enemy's voice pitch.
vq::SoundSource& Sound(vq::GameObject& root, const char* clip, float volume, float pitch) {
  auto& sound = root.AddComponent<vq::SoundSource>();
  sound.clip = clip;
  sound.volume = volume;
  sound.pitch = pitch;
  sound.pitchJitter = enemy::kPitchJitter;
  return sound;
}

// The model's poses: a bob that quickens with "WalkSpeed", a lunge forward on
// "Attack" that settles back into the bob, and a fall onto its back on "Dead".
void AddAnimations(vq::Animator& animator, const SizeSpec& spec) {
  // The clips are stored in the animator and refer back to it, so they hold a Ref and test it
  // before use instead of keeping a bare pointer.
  vq::Ref<vq::Animator> self(&animator);
  const float baseY = spec.modelSize.y * 0.5f;
  // The clips read and fire parameters every frame: by number, resolved here once.
  const int walkSpeed = animator.ParameterId("WalkSpeed");
  const int walk = animator.ParameterId("Walk");
  auto bob = [self, baseY, walkSpeed](vq::GameObject& o) {
    const vq::Animator* a = self.get();
    const float speed = a ? a->GetFloat(walkSpeed) : 0.0f;
    // kBobPerSpeed times the speed gives sine turns per second. The absolute value below makes two
    // hops of each turn and never takes the model under its resting height.
    const float phase = static_cast<float>(o.device().clock().time()) * enemy::kBobPerSpeed * speed * 6.2831853f;
    // At a speed of 0.05 or less the model stands still at `baseY`.
    const float lift = speed > 0.05f ? std::abs(std::sin(phase)) * enemy::kBobHeight : 0.0f;
    return glm::vec3(0.0f, baseY + lift, 0.0f);
  };
  animator.AddState("Idle", vq::Animator::Clip{1.0f, true, [baseY](vq::GameObject& o, float) {
                                                 o.transform().SetLocalPosition({0.0f, baseY, 0.0f});
                                               }});
  animator.AddState("Walk", vq::Animator::Clip{1.0f, true, [bob](vq::GameObject& o, float) {
                                                 o.transform().SetLocalPosition(bob(o));
                                                 // The quaternion's w comes first, so this is no
                                                 // rotation: the walk stands the model upright.
                                                 o.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
                                               }});
  // The lunge hands back to the walk when it is done, so a longer contact lunges again.
  animator.AddState("Attack",
                    vq::Animator::Clip{enemy::kAttackSeconds, false, [self, bob, walk](vq::GameObject& o, float t) {
                                         // The half sine is 0 at t = 0, full at t = 0.5 and 0
                                         // again at t = 1, so the lunge starts and ends exactly on
                                         // the bob and joins the walk without a jump.
                                         const float lunge = std::sin(t * 3.14159265f) * enemy::kLungeDistance;
                                         o.transform().SetLocalPosition(bob(o) + glm::vec3(0, 0, lunge));
                                         // The clip does not loop, so it fires Walk itself at its
                                         // end, which the Attack to Walk transition below picks
                                         // up.
                                         if (vq::Animator* a = self.get(); a && t >= 1.0f) a->SetTrigger(walk);
                                       }});
  animator.AddState("Dead",
                    vq::Animator::Clip{enemy::kDeadSeconds, false, [baseY](vq::GameObject& o, float t) {
                                         // Fast at first, then slowing. At t = 0.5 `eased` is
                                         // 0.75, so the model is tipped by 67.5 degrees and its
                                         // centre is at 0.55 of `baseY`; at t = 1 it lies at 90
                                         // degrees and 0.4 of `baseY`.
                                         const float eased = 1.0f - (1.0f - t) * (1.0f - t);
                                         o.transform().SetLocalRotation(
                                             glm::angleAxis(glm::radians(-90.0f * eased), glm::vec3(1, 0, 0)));
                                         o.transform().SetLocalPosition({0.0f, baseY * (1.0f - 0.6f * eased), 0.0f});
                                       }});
  // Idle has no transition on Attack, so an enemy has to be walking before it can lunge.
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
  // For a skin part the colour is a multiplier on the enemy's own: 0.5 in the skin and 0.8 in the
  // part give 0.4. Other parts use their colour as it stands.
  const glm::vec4 colour = skin ? skinColour * part.colour : part.colour;
  auto& look = o.AddComponent<vq::Renderable>(part.shape, part.size, skin ? "enemy" : "enemy_detail", colour);
  // The glow comes from the part's own colour, not from the product with the skin.
  look.emissive = glm::vec3(part.colour) * part.glow;
  look.castShadows = part.castShadows;
  look.SetEnabled(false);
  // The starting colour and glow are stored beside the renderable, so they stay known after a tint
  // changes it.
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
  // Centred at half its height, the capsule stands on the root's origin, which is therefore at the
  // enemy's feet.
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
  // The same height as `baseY` in AddAnimations. The clips overwrite this position, so a change
  // here alone would be lost once they run.
  model.transform().SetLocalPosition({0.0f, spec.modelSize.y * 0.5f, 0.0f});
  auto& look = model.AddComponent<vq::Renderable>(spec.bodyShape, spec.modelSize, "enemy", spec.colour);
  look.SetEnabled(false);  // shown at birth
  auto& looks = root.AddComponent<EnemyLook>();
  looks.body = look;
  for (const enemy::PartSpec& part : spec.parts) looks.pieces.push_back(BuildPiece(model, part, spec.colour));
  auto& animator = model.AddComponent<vq::Animator>();
  AddAnimations(animator, spec);

  // The enemy's marker: its health bar, hidden with it at death.
  vq::GameObject& arrow = device.CreateObject("Arrow", &root);
  arrow.transform().SetLocalPosition({0.0f, spec.height + enemy::kBarGap, 0.0f});
  BuildHealthBar(device, arrow, spec, looks);
  // Effects are sized relative to the first entry of kSizes, which gets exactly 1; an enemy with
  // twice its radius gets 2.
  const float scale = spec.radius / enemy::kSizes[0].radius;
  looks.deathBurst = Effect(device, root, "DeathBurst", {0, spec.height * 0.5f, 0}, DeathBurst(spec.colour, scale));
  looks.hit = ToTint(enemy::kHitTint);
  looks.frozen = ToTint(enemy::kFrozenTint);
  looks.poisoned = ToTint(enemy::kPoisonedTint);
  looks.frozenAndPoisoned = ToTint(enemy::kFrozenAndPoisonedTint);
  looks.dead = ToTint(enemy::kDeadTint);

  auto& ai = root.AddComponent<EnemyAI>();
  // A plain cast with no check: the numbers in the size table must match the values of EnemyType.
  ai.enemyType = static_cast<EnemyAI::EnemyType>(spec.enemyType);
  ai.ai = agent;
  ai.rb = rb;
  ai.body = body;
  ai.skinnedMesh = look;
  ai.animator = animator;
  ai.capsuleCollider = capsule;
  // Both dust puffs start just above the ground and ignore `scale`, so they are equally large for
  // every enemy size.
  ai.bornDust = Effect(device, root, "BornDust", {0, 0.1f, 0}, Burst({0.6f, 0.5f, 0.38f, 0.8f}, 18, 0.4f));
  ai.deadDust = Effect(device, root, "DeadDust", {0, 0.1f, 0}, Burst({0.5f, 0.45f, 0.4f, 0.8f}, 14, 0.35f));
  const glm::vec3 head{0.0f, spec.height * 0.85f, 0.0f};
  ai.frozenParticle = Effect(device, root, "Frozen", head, Haze(enemy::kFrozenHaze, scale, -0.6f));
  ai.poisonParticle = Effect(device, root, "Poison", head, Haze(enemy::kPoisonHaze, scale, 0.9f));
  ai.Arrow = arrow;
  ai.enemyLook = looks;
  looks.enemy = ai;
  ai.attackSound = Sound(root, enemy::kAttackSound, enemy::kAttackVolume, spec.voicePitch);
  ai.deadSound = Sound(root, enemy::kDeathSound, enemy::kDeathVolume, spec.voicePitch);
  ai.damage = spec.damage;
  ai.pathFindingRate = enemy::kPathFindingRate;
  ai.syncInterval = enemy::kSyncInterval;

  auto& sync = root.AddComponent<SyncTransform>();
  // The server owns the pose and clients follow it, smoothed. The pose has its own send interval,
  // separate from the one set on the AI above.
  sync.clientAuthority = false;
  sync.target = root;
  sync.smoothTime = enemy::kSmoothTime;
  sync.rotationSpeed = enemy::kRotationSmoothing;
  sync.syncInterval = enemy::kPoseSyncInterval;
}

}  // namespace

void RegisterEnemyTemplates(vq::Device& device) {
  // The builder runs later and holds `spec` by reference. That works because the loop variable
  // refers to the table's own element; a loop by value would leave the builder with a dangling
  // reference.
  for (const SizeSpec& spec : enemy::kSizes)
    device.templates().Register(spec.templateName, [&spec](vq::GameObject& root) { BuildEnemy(root, spec); });
}

}  // namespace velquor
