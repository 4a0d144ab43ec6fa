#pragma once
// How an enemy shows what happens to it, on every device: its silhouette's pieces
// appear with its body at birth, its skin flashes when a bullet strikes it, turns icy
// while frozen and sickly green while poisoned, and darkens once dead, when a burst in
// its colour marks the kill. Looks only: nothing here changes the enemy.
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"

namespace velquor {

class EnemyAI;

class EnemyLook : public vq::Component {
 public:
  // A piece of the look besides the body: skin pieces take the tints, the others
  // (eyes, horns) keep their own colour.
  struct Piece {
    vq::Ref<vq::Renderable> look;
    bool skin = false;
    glm::vec4 colour{1.0f};  // as built
    glm::vec3 glow{0.0f};    // as built
  };

  // Template settings.
  vq::Ref<EnemyAI> enemy;
  vq::Ref<vq::Renderable> body;  // shown at birth by the enemy; the pieces follow it
  std::vector<Piece> pieces;

  void Update() override;

 private:
  bool shown_ = false;
};

}  // namespace velquor
