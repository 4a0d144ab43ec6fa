#pragma once
// Short texts that rise over the world and fade: the damage this device's bullets
// deal, the pickups its vehicle takes. A pool of labels on a screen-space canvas, each
// pinned to a point in the world, or to an object it then follows, and drawn where the
// game camera sees that point (and not at all while that point is out of view). When
// every label is showing, the oldest gives way.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class FloatingLabels : public vq::Component {
 public:
  struct Style {
    float seconds = 0.8f;      // on screen
    float rise = 1.0f;         // world units over its time, slowing as it goes
    float fadeFrom = 0.6f;     // the share of its time after which it fades out
    float pop = 1.4f;          // its scale as it appears, settling to 1
    float popSeconds = 0.12f;  // how long it takes to settle
  };
  // One label of the pool: its rectangle, its text and a shadow under the text.
  struct Label {
    vq::Ref<vq::RectNode> node;
    vq::Ref<vq::Text> text;
    vq::Ref<vq::Text> shadow;
  };

  // Scene settings.
  Style style;
  std::vector<Label> labels;

  // Labels showing now.
  int showing() const;

  void Start() override;
  void LateUpdate() override;

 protected:
  // Shows `text` at `anchor`'s position + `offset` (following it), or at the world
  // point `offset` when there is no anchor. Returns the label's place in the pool.
  std::size_t Show(const vq::GameObject* anchor, glm::vec3 offset, const std::string& text, glm::vec4 colour);
  // The youngest label pinned to `anchor` that has shown for less than `seconds`.
  std::optional<std::size_t> Recent(const vq::GameObject* anchor, float seconds) const;
  // How many labels pinned to `anchor` are showing.
  int Pinned(const vq::GameObject* anchor) const;
  // The first lane of 0, 1, -1, 2, -2, ... that no label pinned to `anchor` showing
  // now holds: where a label beside them goes.
  int FreeLane(const vq::GameObject* anchor) const;
  // The game camera's right, along which lanes lie (+x without a camera).
  glm::vec3 ViewRight() const;
  // Writes another text into a label showing now, which pops again where it is.
  void Renew(std::size_t label, const std::string& text);

  struct Shown {
    vq::Ref<const vq::GameObject> anchor;
    bool anchored = false;
    glm::vec3 offset{0.0f};
    float age = 0.0f;
    float popAge = 0.0f;  // since it last popped
    bool active = false;
    float value = 0.0f;  // what the label counts, for those that add up
    int lane = 0;        // beside the others of its anchor (see FreeLane)
    glm::vec4 colour{1.0f};
  };
  std::vector<Shown> shown_;

 private:
  void Place(std::size_t index);
  void Hide(std::size_t index);
  vq::Ref<vq::Camera> camera_;
};

}  // namespace velquor
