#pragma once
// How an enemy shows what happens to it, on every device: its silhouette's pieces
// appear with its body at birth, its skin flashes when a bullet strikes it (or its
// health drops without one, a poison tick), turns icy while frozen and sickly green
// while poisoned, and darkens once dead, when a burst in its colour marks the kill. A
// health bar floats above it, facing the camera (and reading left to right on an enemy
// the spawner reflected), from its first loss until its death.
// Looks only: nothing here changes the enemy.
//
// Tints come from a short fixed list, so the renderer keeps a handful of materials
// per size rather than one per shade.
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class EnemyAI;

class EnemyLook : public vq::Component {
 public:
  static constexpr float kFlashSeconds = 0.09f;
  // A drop in health this soon after a bullet's flash is that bullet's, seen late.
  static constexpr float kSameHitSeconds = 0.3f;
  static constexpr float kTrailSpeed = 0.8f;  // of the bar per second: the loss shown fading

  // A piece of the look besides the body: skin pieces take the tints, the others
  // (eyes, horns) keep their own colour and lose their glow at death.
  struct Piece {
    vq::Ref<vq::Renderable> look;
    bool skin = false;
    glm::vec4 colour{1.0f};  // as built
    glm::vec3 glow{0.0f};    // as built
  };
  // A skin's colour blended `amount` of the way to `colour`, glowing by `glow`.
  struct Tint {
    glm::vec4 colour{1.0f};
    float amount = 0.0f;
    glm::vec3 glow{0.0f};
  };
  enum class State { Plain, Hit, Frozen, Poisoned, FrozenAndPoisoned, Dead };

  // Template settings.
  vq::Ref<EnemyAI> enemy;
  vq::Ref<vq::Renderable> body;  // shown at birth by the enemy; the pieces follow it
  std::vector<Piece> pieces;
  Tint hit, frozen, poisoned, frozenAndPoisoned, dead;
  vq::Ref<vq::ParticleSystem> deathBurst;
  vq::Ref<vq::GameObject> healthBar;  // its object is shown while the enemy is hurt and alive
  vq::Ref<vq::UiImage> barFill, barTrail;
  glm::vec4 barColour{1.0f}, frozenBarColour{1.0f}, poisonedBarColour{1.0f};

  // A bullet struck the enemy on this device.
  void ShowHit();

  State state() const { return state_; }
  float maxHealth() const { return maxHealth_; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  State Wanted(const EnemyAI& ai) const;
  void Paint(State state);
  glm::vec4 Tinted(glm::vec4 colour, const Tint* tint) const;
  void UpdateBar(const EnemyAI& ai);

  vq::Ref<vq::Camera> camera_;
  bool shown_ = false;
  bool burst_ = false;
  State state_ = State::Plain;
  float maxHealth_ = 0.0f;
  float lastHealth_ = 0.0f;
  double flashUntil_ = -1.0;
  double lastFlash_ = -1.0;
  glm::vec4 bodyColour_{1.0f};
};

}  // namespace velquor
