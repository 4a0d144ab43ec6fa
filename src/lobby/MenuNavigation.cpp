/*
 * Lets the keyboard work a menu by moving a selection among the controls a pointer could press.
 * Update turns keys into moves, clicks and onBack, then for a limited number of frames looks for a
 * new selection if the old one is gone. LateUpdate frames the selected control and restarts that
 * search when the control stops being reachable. Reachability is worked out afresh at each use,
 * because a screen can change or be covered between frames.
 */
#include "lobby/MenuNavigation.hpp"

#include <algorithm>

#include "platform/input/Input.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/ScrollRect.hpp"

namespace velquor {

// True when the control is enabled and interactable, lies under root if one is set, has a place on
// the screen, and is either scrolled out of its list or the thing a pointer would hit.
// CollectControls and PlaceHighlight rely on a true result meaning that a RectNode exists.
bool MenuNavigation::Reachable(vq::Selectable& control) const {
  if (!control.isActiveAndEnabled() || !control.IsInteractable()) return false;
  if (const vq::GameObject* under = root.get()) {
    // Climbs the parents until root is met; running out of parents means the control belongs to
    // another menu.
    const vq::Transform* t = &control.transform();
    while (t && &t->gameObject() != under) t = t->parent();
    if (!t) return false;
  }
  const vq::RectNode* rect = control.gameObject().GetComponent<vq::RectNode>();
  const auto centre = rect ? rect->ScreenPivot() : std::nullopt;
  if (!rect || !centre) return false;
  const auto corners = rect->ScreenCorners();
  if (!corners) return false;
  // A row scrolled out of its list is reached all the same: selecting it scrolls it in.
  if (vq::ScrollRect::ScrolledOutOfView(control.gameObject())) return true;
  const glm::vec2 middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
  // What a pointer at the control's middle would press.
  return vq::PointerRouter::HandlerFor(vq::PointerRouter::Of(device()).Raycast(middle)) == &control;
}

// Null clears the selection; otherwise any list holding the control scrolls to show it.
void MenuNavigation::Select(vq::Selectable* control) {
  selected_ = vq::Ref<vq::Selectable>(control);
  if (control) vq::ScrollRect::RevealInLists(control->gameObject());
}

std::vector<vq::Selectable*> MenuNavigation::Controls() const {
  std::vector<vq::Selectable*> controls;
  CollectControls(controls);
  return controls;
}

void MenuNavigation::CollectControls(std::vector<vq::Selectable*>& controls) const {
  device().FindComponents(controls);
  // Filtering has to come before sorting: the sort keys below dereference the RectNode and its
  // corners without a check, and Reachable has confirmed both.
  std::erase_if(controls, [this](vq::Selectable* control) { return !Reachable(*control); });
  auto top = [](vq::Selectable* c) { return (*c->gameObject().GetComponent<vq::RectNode>()->ScreenCorners())[2].y; };
  auto left = [](vq::Selectable* c) { return (*c->gameObject().GetComponent<vq::RectNode>()->ScreenCorners())[0].x; };
  std::stable_sort(controls.begin(), controls.end(), [&](vq::Selectable* a, vq::Selectable* b) {
    // Rows within a few pixels of each other read as one line.
    if (std::abs(top(a) - top(b)) > 4.0f) return top(a) > top(b);
    return left(a) < left(b);
  });
}

void MenuNavigation::Move(int step) {
  const std::vector<vq::Selectable*> controls = Controls();
  if (controls.empty()) return;
  const auto at = std::find(controls.begin(), controls.end(), selected_.get());
  // With nothing selected, or a selection no longer reachable, a forward move starts at the first
  // control and a backward one at the last.
  if (at == controls.end()) {
    Select(step >= 0 ? controls.front() : controls.back());
    return;
  }
  const int n = static_cast<int>(controls.size());
  const int i = static_cast<int>(at - controls.begin());
  // The remainder of a negative number is negative in C++, hence the added n. With 5 controls,
  // stepping back from index 0 gives (-1 + 5) % 5 = 4, the last one.
  Select(controls[static_cast<std::size_t>(((i + step) % n + n) % n)]);
}

// Sends the control a click placed at its pivot, after checking again that it can still be
// reached, as something may have covered it since it was selected.
void MenuNavigation::Press() {
  vq::Selectable* control = selected_.get();
  if (!control || !Reachable(*control)) return;
  vq::PointerEventData click;
  if (const auto centre = control->gameObject().GetComponent<vq::RectNode>()->ScreenPivot()) click.position = *centre;
  click.pressPosition = click.position;
  control->OnPointerClick(click);
}

void MenuNavigation::Update() {
  // A field being typed into keeps the keys (the window layer hands them to it).
  if (vq::InputField::Focused()) return;
  vq::Input& input = vq::Input::Of(device());
  const bool shift = input.GetKey(vq::Key::LeftShift) || input.GetKey(vq::Key::RightShift);
  if (input.GetKeyDown(vq::Key::Tab)) Move(shift ? -1 : 1);
  if (input.GetKeyDown(vq::Key::DownArrow) || input.GetKeyDown(vq::Key::RightArrow)) Move(1);
  if (input.GetKeyDown(vq::Key::UpArrow) || input.GetKeyDown(vq::Key::LeftArrow)) Move(-1);
  if (input.GetKeyDown(vq::Key::Enter)) {
    // Without a usable selection, Enter only picks the first control; it takes another Enter to
    // press it.
    if (!selected_ || !Reachable(*selected_))
      Move(1);
    else
      Press();
  }
  if (input.GetKeyDown(vq::Key::Escape)) onBack.Invoke();
  // Either key may change the screen some frames later, so the search stays open for kLookFrames
  // frames.
  if (input.GetKeyDown(vq::Key::Enter) || input.GetKeyDown(vq::Key::Escape)) lookFor_ = kLookFrames;
  KeepSelection();
}

void MenuNavigation::KeepSelection() {
  if (lookFor_ <= 0) return;
  --lookFor_;
  // The countdown goes on while the old selection holds, since its screen may still be on the way
  // out.
  if (vq::Selectable* current = selected_.get(); current && Reachable(*current)) return;
  // A menu whose screen is hidden has nothing to offer.
  if (const vq::GameObject* under = root.get(); under && !under->activeInHierarchy()) return;
  CollectControls(controls_);
  if (controls_.empty()) return;
  Select(controls_.front());
  lookFor_ = 0;
}

void MenuNavigation::LateUpdate() { PlaceHighlight(); }

void MenuNavigation::PlaceHighlight() {
  vq::RectNode* frame = highlight.get();
  if (!frame) return;
  vq::Selectable* control = selected_.get();
  const bool shown = control && Reachable(*control);
  // Covered or gone: the next frames look for the first control to take its place.
  if (wasShown_ && !shown) lookFor_ = kLookFrames;
  // Remembered so that the search restarts once, on the change from shown to hidden, and not in
  // every hidden frame.
  wasShown_ = shown;
  frame->gameObject().SetActive(shown);
  if (!shown) return;
  vq::Canvas* canvas = frame->canvas();
  const auto corners = control->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
  if (!canvas || !corners) return;
  const auto low = canvas->ScreenToCanvas((*corners)[0]);
  const auto high = canvas->ScreenToCanvas((*corners)[2]);
  if (!low || !high) return;
  frame->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  frame->pivot = {0.0f, 0.0f};
  frame->anchoredPosition = *low - glm::vec2(highlightMargin);
  // The margin counts twice because the corner has already moved out by one: a margin of 3 makes
  // the frame 6 units wider and higher.
  frame->sizeDelta = *high - *low + glm::vec2(2.0f * highlightMargin);
}

}  // namespace velquor
