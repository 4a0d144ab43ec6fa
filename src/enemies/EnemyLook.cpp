#include "enemies/EnemyLook.hpp"

#include <algorithm>

#include "enemies/EnemyAI.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void EnemyLook::Start() {
  if (const vq::Renderable* main = body.get()) bodyColour_ = main->colour;
  if (vq::GameObject* bar = healthBar.get()) bar->SetActive(false);
  RestFrameCallback(kLateUpdate, true);  // nothing to turn while the bar is hidden
}

void EnemyLook::ShowHit() {
  const double now = device().clock().time();
  flashUntil_ = now + kFlashSeconds;
  lastFlash_ = now;
}

void EnemyLook::Update() {
  const vq::Renderable* main = body.get();
  const bool shown = main && main->enabled();
  if (shown != shown_) {
    shown_ = shown;
    for (const Piece& piece : pieces)
      if (vq::Renderable* look = piece.look.get()) look->SetEnabled(shown);
  }
  const EnemyAI* ai = enemy.get();
  if (!ai) return;

  // Health as this device knows it: the spawn's (or the first copy's) is the most.
  const float health = ai->health.value();
  maxHealth_ = std::max(maxHealth_, health);
  const double now = device().clock().time();
  if (health < lastHealth_ && now - lastFlash_ > kSameHitSeconds) ShowHit();
  lastHealth_ = health;

  if (ai->isDead && !burst_) {
    burst_ = true;
    if (vq::ParticleSystem* fx = deathBurst.get()) fx->Play();
  }
  const State wanted = Wanted(*ai);
  if (wanted != state_) Paint(wanted);
  UpdateBar(*ai);
}

EnemyLook::State EnemyLook::Wanted(const EnemyAI& ai) const {
  if (ai.isDead) return State::Dead;
  if (device().clock().time() < flashUntil_) return State::Hit;
  const bool isFrozen = ai.isFrozen.value(), isPoison = ai.isPoison.value();
  if (isFrozen && isPoison) return State::FrozenAndPoisoned;
  if (isFrozen) return State::Frozen;
  if (isPoison) return State::Poisoned;
  return State::Plain;
}

glm::vec4 EnemyLook::Tinted(glm::vec4 colour, const Tint* tint) const {
  if (!tint) return colour;
  return glm::vec4(glm::mix(glm::vec3(colour), glm::vec3(tint->colour), tint->amount), colour.a);
}

void EnemyLook::Paint(State state) {
  state_ = state;
  const Tint* tint = nullptr;
  switch (state) {
    case State::Hit:
      tint = &hit;
      break;
    case State::Frozen:
      tint = &frozen;
      break;
    case State::Poisoned:
      tint = &poisoned;
      break;
    case State::FrozenAndPoisoned:
      tint = &frozenAndPoisoned;
      break;
    case State::Dead:
      tint = &dead;
      break;
    case State::Plain:
      break;
  }
  const glm::vec3 glow = tint ? tint->glow : glm::vec3(0.0f);
  if (vq::Renderable* main = body.get()) {
    main->colour = Tinted(bodyColour_, tint);
    main->emissive = glow;
  }
  for (const Piece& piece : pieces) {
    vq::Renderable* look = piece.look.get();
    if (!look) continue;
    if (piece.skin) {
      look->colour = Tinted(piece.colour, tint);
      look->emissive = glow;
    } else {
      look->emissive = state == State::Dead ? glm::vec3(0.0f) : piece.glow;
    }
  }
}

void EnemyLook::UpdateBar(const EnemyAI& ai) {
  vq::GameObject* bar = healthBar.get();
  if (!bar) {
    RestFrameCallback(kLateUpdate, true);
    return;
  }
  const float health = ai.health.value();
  const bool hurt = !ai.isDead && maxHealth_ > 0.0f && health < maxHealth_;
  if (bar->activeSelf() != hurt) bar->SetActive(hurt);
  // Only this look shows or hides the bar, and LateUpdate turns it only while it
  // shows: most enemies are never hurt, and their LateUpdate rests.
  RestFrameCallback(kLateUpdate, !hurt);
  if (!hurt) return;
  const float fraction = std::clamp(health / maxHealth_, 0.0f, 1.0f);
  if (vq::UiImage* fill = barFill.get()) {
    fill->SetFillAmount(fraction);
    fill->colour = ai.isFrozen.value() ? frozenBarColour : ai.isPoison.value() ? poisonedBarColour : barColour;
  }
  if (vq::UiImage* trail = barTrail.get())
    trail->SetFillAmount(
        std::max(fraction, vq::MoveTowards(trail->fillAmount, fraction, kTrailSpeed * device().clock().deltaTime())));
}

void EnemyLook::LateUpdate() {
  // The bar faces the camera whichever way the enemy turns, and reads left to right on
  // an enemy the spawner reflected: the bar reflects itself back about its own x axis
  // (its x scale negated, its turn mirrored to match).
  vq::GameObject* bar = healthBar.get();
  if (!bar || !bar->activeInHierarchy()) return;
  // Looked up once the bar first shows: a wave spawns many enemies at once, most never
  // hurt, and the search walks the scene.
  if (!camera_) camera_ = vq::Camera::Main(device());
  const vq::Camera* camera = camera_.get();
  if (!camera) return;
  vq::Transform& t = bar->transform();
  const vq::Transform* parent = t.parent();
  glm::quat local =
      parent ? glm::inverse(parent->rotation()) * camera->transform().rotation() : camera->transform().rotation();
  const bool reflected = parent && glm::determinant(glm::mat3(parent->localToWorld())) < 0.0f;
  if (reflected) local = glm::quat(local.w, local.x, -local.y, -local.z);
  t.SetLocalRotation(glm::normalize(local));
  const glm::vec3 scale = glm::abs(t.localScale());
  t.SetLocalScale({reflected ? -scale.x : scale.x, scale.y, scale.z});
}

}  // namespace velquor
