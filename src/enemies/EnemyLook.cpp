#include "enemies/EnemyLook.hpp"

#include "enemies/EnemyAI.hpp"

namespace velquor {

void EnemyLook::Update() {
  const vq::Renderable* main = body.get();
  const bool shown = main && main->enabled();
  if (shown != shown_) {
    shown_ = shown;
    for (const Piece& piece : pieces)
      if (vq::Renderable* look = piece.look.get()) look->SetEnabled(shown);
  }
}

}  // namespace velquor
