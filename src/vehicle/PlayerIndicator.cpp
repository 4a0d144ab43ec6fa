/*
 * Marks one vehicle on the screen: above it while it is in view, otherwise at the screen's edge
 * with an arrow turned towards it. Offer chooses the target and switches the object on; Update
 * switches it off once the target is gone. While the target is down, the arrow fades out and the
 * revive image and caption fade in.
 */
#include "vehicle/PlayerIndicator.hpp"

#include <algorithm>
#include <cmath>

#include "core/UIReferences.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"

namespace velquor {

namespace {
constexpr float kRadToDegrees = 57.29578f;

void FadeTowards(vq::Graphic* graphic, glm::vec3 colour, float alpha, float step) {
  if (!graphic) return;
  graphic->colour = glm::vec4(colour, vq::MoveTowards(graphic->colour.a, alpha, step));
}
}  // namespace

// The local player's own vehicle is taken only while it is down. A refused offer leaves the
// earlier target in place, and an accepted one replaces it.
void PlayerIndicator::Offer(const vq::Ref<Player>& vehicle) {
  Player* player = vehicle.get();
  if (!player) return;
  const Health* health = player->health.get();
  const bool down = health && health->isDead.value();
  if (player->isLocalPlayer() && !down) return;
  target = player->gameObject();
  gameObject().SetActive(true);
}

void PlayerIndicator::Start() { mainCamera = vq::Camera::Main(device()); }

glm::vec2 PlayerIndicator::screenSize() const { return vq::Camera::ViewportSize(device()); }

bool PlayerIndicator::IsTargetVisible(const glm::vec3& p) const {
  const glm::vec2 screen = screenSize();
  // The depth test is needed because a point behind the camera can still project to x and y inside
  // the window.
  return p.z > 0.0f && p.x > 0.0f && p.x < screen.x && p.y > 0.0f && p.y < screen.y;
}

PlayerIndicator::EdgePlacement PlayerIndicator::PlaceAtEdge(const glm::vec3& screenPoint) {
  const glm::vec2 screen = screenSize();
  screenCentre = glm::vec3(screen.x / 2.0f, screen.y / 2.0f, 0.0f);
  glm::vec2 v(screenPoint.x - screenCentre.x, screenPoint.y - screenCentre.y);
  // Behind the camera the projection comes out mirrored.
  if (screenPoint.z < 0.0f) v = -v;

  EdgePlacement out;
  const float angle = std::atan2(v.y, v.x);
  // A target straight up from the centre is at 90 degrees and gives rotation 0; one to the right
  // gives -90.
  out.arrowDegrees = angle * kRadToDegrees - 90.0f;

  const float slope = std::tan(angle);
  // Follows the direction to the left or right side first, then pulls back if that overshoots the
  // top or bottom. On a 1920 x 1080 screen, v = (100, 200) has slope 2: x = 960 gives y = 1920,
  // above 540, so y becomes 540 and x 270.
  float x = v.x > 0.0f ? screenCentre.x : -screenCentre.x;
  float y = slope * x;
  if (y > screenCentre.y) {
    y = screenCentre.y;
    x = screenCentre.y / slope;
  } else if (y < -screenCentre.y) {
    y = -screenCentre.y;
    x = -screenCentre.y / slope;
  }

  glm::vec2 scale(1.0f);
  if (const UIReferences* hud = UIReferences::Instance().get())
    if (const vq::Canvas* hudCanvas = hud->gameObject().GetComponent<vq::Canvas>())
      scale = glm::vec2(hudCanvas->ScaleFactor());
  glm::vec2 half(0.0f);
  if (const vq::RectNode* rect = indicator.get()) half = rect->RectSize() * scale / 2.0f;
  // Keeps the whole element on screen. The inner max stops the upper bound from falling below the
  // lower one, which std::clamp does not allow, when the element is larger than the screen.
  out.position = {std::clamp(x + screenCentre.x, half.x, std::max(half.x, screen.x - half.x)),
                  std::clamp(y + screenCentre.y, half.y, std::max(half.y, screen.y - half.y))};
  return out;
}

void PlayerIndicator::Update() {
  vq::GameObject* followed = target.get();
  if (!followed) {
    gameObject().SetActive(false);
    return;
  }
  const vq::Camera* camera = mainCamera.get();
  if (!camera) return;
  const glm::vec3 screenPoint = camera->WorldToScreenPoint(followed->transform().position());
  const bool visible = IsTargetVisible(screenPoint);
  // Shown by its image alone: switching the arrow's object would rebuild its hierarchy
  // each time a teammate crosses the screen's edge.
  if (vq::UiImage* edgeArrow = arrow.get(); edgeArrow && edgeArrow->enabled() == visible)
    edgeArrow->SetEnabled(!visible);

  const Health* health = followed->GetComponent<Health>();
  const bool down = health && health->isDead.value();
  const float step = kFadeRate * device().clock().deltaTime();
  FadeTowards(arrow.get(), kArrowColour, down ? 0.0f : 1.0f, step);
  FadeTowards(revive.get(), kReviveColour, down ? 1.0f : 0.0f, step);
  if (vq::Text* caption = reviveText.get()) {
    // The caption copies the revive image's alpha so that the two fade together; without an image
    // it switches at once.
    const float alpha = revive ? revive->colour.a : (down ? 1.0f : 0.0f);
    caption->colour = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
  }

  vq::RectNode* element = indicator.get();
  if (!element) return;
  if (visible) {
    // The offset is added in world space before projecting, while visibility was judged from the
    // vehicle's own position.
    const glm::vec3 above = camera->WorldToScreenPoint(followed->transform().position() + offset);
    element->SetScreenPosition(glm::vec2(above));
    return;
  }
  const EdgePlacement edge = PlaceAtEdge(screenPoint);
  if (vq::UiImage* edgeArrow = arrow.get())
    if (vq::RectNode* arrowRect = edgeArrow->rect()) arrowRect->rotation = edge.arrowDegrees;
  element->SetScreenPosition(edge.position);
}

}  // namespace velquor
