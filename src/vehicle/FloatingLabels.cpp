/*
 * Shows short texts over the world from a pool of labels. Show claims a slot and Renew sets its
 * text; LateUpdate then ages the active slots and either places or hides them. shown_[i] is the
 * state of labels[i], so one index serves both. Recent and FreeLane let a caller such as
 * DamageNumbers add to a label or set a new one beside others on the same anchor.
 */
#include "vehicle/FloatingLabels.hpp"

#include <algorithm>

#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
constexpr float kShadowAlpha = 0.6f;
}

void FloatingLabels::Start() {
  camera_ = vq::Camera::Main(device());
  shown_.resize(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) Hide(i);
}

int FloatingLabels::showing() const {
  return static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [](const Shown& s) { return s.active; }));
}

std::size_t FloatingLabels::Show(const vq::GameObject* anchor, glm::vec3 offset, const std::string& text,
                                 glm::vec4 colour) {
  if (shown_.size() < labels.size()) shown_.resize(labels.size());
  // A free label, or else the one that has shown longest.
  std::size_t slot = 0;
  // With every label active at ages 0.4, 0.9 and 0.7, slot 1 is taken over.
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (!shown_[i].active) {
      slot = i;
      break;
    }
    if (shown_[i].age > shown_[slot].age) slot = i;
  }
  if (shown_.empty()) return 0;
  Shown& s = shown_[slot];
  s.anchor = anchor;
  // Kept apart from the reference, so that a label whose anchor has gone can be told from one that
  // never had any and whose offset is a world position.
  s.anchored = anchor != nullptr;
  s.offset = offset;
  // A reused slot still carries its last sum and lane; the caller sets its own after Show returns.
  s.value = 0.0f;
  s.lane = 0;
  s.colour = colour;
  s.age = 0.0f;
  s.active = true;
  if (vq::RectNode* node = labels[slot].node.get()) node->gameObject().SetActive(true);
  Renew(slot, text);
  return slot;
}

std::optional<std::size_t> FloatingLabels::Recent(const vq::GameObject* anchor, float seconds) const {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const Shown& s = shown_[i];
    if (!s.active || !s.anchored || s.anchor.get() != anchor || s.age >= seconds) continue;
    if (!found || s.age < shown_[*found].age) found = i;
  }
  return found;
}

int FloatingLabels::Pinned(const vq::GameObject* anchor) const {
  return static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [anchor](const Shown& s) {
    return s.active && s.anchored && s.anchor.get() == anchor;
  }));
}

int FloatingLabels::FreeLane(const vq::GameObject* anchor) const {
  for (int step = 0;; ++step) {
    // Steps 0, 1, 2, 3, 4 try lanes 0, 1, -1, 2, -2. The search ends because n slots can occupy at
    // most n lanes.
    const int lane = step % 2 == 1 ? (step + 1) / 2 : -(step / 2);
    const bool taken = std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) {
      return s.active && s.anchored && s.anchor.get() == anchor && s.lane == lane;
    });
    if (!taken) return lane;
  }
}

glm::vec3 FloatingLabels::ViewRight() const {
  const vq::Camera* camera = camera_.get();
  return camera ? camera->transform().right() : glm::vec3(1.0f, 0.0f, 0.0f);
}

void FloatingLabels::Renew(std::size_t index, const std::string& text) {
  // Only the pop restarts. The age runs on, so adding to a figure extends neither its life nor the
  // time Recent will find it.
  shown_[index].popAge = 0.0f;
  const Label& label = labels[index];
  if (vq::Text* t = label.text.get()) t->text = text;
  if (vq::Text* t = label.shadow.get()) t->text = text;
  Place(index);
}

void FloatingLabels::Hide(std::size_t index) {
  shown_[index].active = false;
  shown_[index].anchor = {};
  if (vq::RectNode* node = labels[index].node.get()) node->gameObject().SetActive(false);
}

void FloatingLabels::Place(std::size_t index) {
  const Shown& s = shown_[index];
  const Label& label = labels[index];
  vq::RectNode* node = label.node.get();
  const vq::Camera* camera = camera_.get();
  if (!node || !camera) return;
  glm::vec3 world = s.offset;
  if (s.anchored)
    if (const vq::GameObject* anchor = s.anchor.get()) world += anchor->transform().position();
  const float t = std::clamp(s.age / std::max(style.seconds, 1e-3f), 0.0f, 1.0f);
  // Rises fast, then slows: at t = 0.5 the label has covered 0.75 of style.rise.
  world.y += style.rise * (1.0f - (1.0f - t) * (1.0f - t));
  const glm::vec3 screen = camera->WorldToScreenPoint(world);
  // Opaque up to fadeFrom, then linear: with fadeFrom 0.6, t = 0.8 gives 0.5.
  float alpha = t < style.fadeFrom ? 1.0f : 1.0f - (t - style.fadeFrom) / std::max(1.0f - style.fadeFrom, 1e-3f);
  // Nothing to show behind the camera or where it would run off the screen (an enemy
  // hit out of view, or at its edge).
  const glm::vec2 view = vq::Camera::ViewportSize(device());
  const glm::vec2 size = node->ScreenSize();
  // The pivot is a fraction of the size: a label 100 wide with pivot 0.5 at x = 30 starts at -20,
  // and so is hidden.
  const glm::vec2 low = glm::vec2(screen) - size * node->pivot;
  const glm::vec2 high = low + size;
  if (screen.z <= 0.0f || low.x < 0.0f || low.y < 0.0f || high.x > view.x || high.y > view.y) alpha = 0.0f;
  node->SetScreenPosition(glm::vec2(screen));
  const float settle = std::min(s.popAge / std::max(style.popSeconds, 1e-3f), 1.0f);
  // Starts at style.pop and settles to 1 over popSeconds: a pop of 1.5 is at 1.25 halfway.
  node->scale = glm::vec2(style.pop + (1.0f - style.pop) * settle);
  if (vq::Text* text = label.text.get()) text->colour = glm::vec4(glm::vec3(s.colour), s.colour.a * alpha);
  if (vq::Text* shadow = label.shadow.get()) shadow->colour = glm::vec4(0.0f, 0.0f, 0.0f, kShadowAlpha * alpha);
}

void FloatingLabels::LateUpdate() {
  const float dt = device().clock().deltaTime();
  for (std::size_t i = 0; i < shown_.size() && i < labels.size(); ++i) {
    Shown& s = shown_[i];
    if (!s.active) continue;
    s.age += dt;
    s.popAge += dt;
    if (s.age >= style.seconds || (s.anchored && !s.anchor)) {
      Hide(i);
      continue;
    }
    Place(i);
  }
}

}  // namespace velquor
