/*
 * Builds the pause layer of a match on one canvas: a pause button, a hidden menu with Resume and
 * Leave, and over that menu the question asked before leaving. The root object carries Pause,
 * LeaveMatch and MenuNavigation, and the buttons call the first two through vq::Ref handles. The
 * menu's shade is the piece they share: Pause and MenuNavigation both receive it, and the back key
 * reads whether it is active to choose between pausing and resuming.
 */
#include "MenuLayout.hpp"
#include "MenuWidgets.hpp"
#include "RunObjects.hpp"
#include "lobby/MenuNavigation.hpp"
#include "core/Pause.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "round/LeaveMatch.hpp"
#include "scenes/MenuScene.hpp"
#include "vehicle/ControlsLine.hpp"

namespace velquor {

using namespace menu;

namespace {

// The host's question before a leave that ends the match for everyone: a shade over
// the pause menu, so only its two answers can be pressed.
vq::GameObject& BuildLeaveConfirm(vq::Device& device, vq::GameObject& pauseMenu, const vq::Ref<LeaveMatch>& leave) {
  vq::RectNode& shade = widgets::MakeStretched(device, "LeaveConfirm", pauseMenu);
  widgets::AddImage(shade, kShadeColour, true);
  vq::RectNode& box = widgets::MakePinned(device, "Box", shade.gameObject(), kCentre, {0.0f, 0.0f}, kLeaveConfirmSize);
  widgets::AddImage(box, kPanelColour, true);
  widgets::MakeLabel(device, "Title", box.gameObject(), kTopCentre, kPanelTitlePosition, kPanelTitleSize,
                     kTitleFontSize, vq::Text::Alignment::MiddleCenter, "popup_leavetitle");
  widgets::MakeLabel(device, "Question", box.gameObject(), kTopCentre, kLeaveQuestionPosition, kLeaveQuestionSize,
                     kLeaveQuestionFontSize, vq::Text::Alignment::MiddleCenter, "popup_leaveall");
  widgets::MakeButton(device, "Stay", box.gameObject(), kBottomCentre, kStayPosition, kStayButton, "menu_stay",
                      widgets::Action(leave, &LeaveMatch::Stay));
  widgets::MakeButton(device, "LeaveNow", box.gameObject(), kBottomCentre, kLeaveNowPosition, kLeaveNowButton,
                      "menu_leave", widgets::Action(leave, &LeaveMatch::LeaveNow));
  // Hidden by its own flag, apart from the menu's, so opening the pause menu does not bring the
  // question up with it.
  shade.gameObject().SetActive(false);
  return shade.gameObject();
}

}  // namespace

void BuildGamePause(vq::Device& device) {
  BuildWallet(device);

  vq::Canvas& canvas = widgets::MakeScreenCanvas(device, "Pause", kPauseSortingOrder);
  vq::GameObject& root = canvas.gameObject();
  auto& pause = root.AddComponent<Pause>();
  // Callbacks hold handles like this one, not plain references: get() gives null once the target
  // is gone, where a reference would dangle.
  const vq::Ref<Pause> ref(&pause);
  auto& leave = root.AddComponent<LeaveMatch>();
  const vq::Ref<LeaveMatch> leaveRef(&leave);
  widgets::MakeButton(device, "PauseButton", root, kTopCentre, kPauseButtonPosition, kPauseButton, "",
                      widgets::Action(ref, &Pause::PauseGame), "II");

  vq::RectNode& shade = widgets::MakeStretched(device, "PauseMenu", root);
  widgets::AddImage(shade, kShadeColour, true);
  vq::RectNode& box = widgets::MakePinned(device, "Box", shade.gameObject(), kCentre, {0.0f, 0.0f}, kPausePanelSize);
  widgets::AddImage(box, kPanelColour, true);
  widgets::MakeLabel(device, "Title", box.gameObject(), kTopCentre, kPanelTitlePosition, kPanelTitleSize,
                     kTitleFontSize, vq::Text::Alignment::MiddleCenter, "menu_paused");
  widgets::MakeButton(device, "Resume", box.gameObject(), kCentre, kResumePosition, kBigButton, "menu_resume",
                      widgets::Action(ref, &Pause::ResumeGame));
  widgets::MakeButton(device, "Leave", box.gameObject(), kCentre, kLeavePosition, kLeaveButton, "menu_leave",
                      widgets::Action(leaveRef, &LeaveMatch::Leave));
  vq::Text& controls =
      widgets::MakeLabel(device, "Controls", box.gameObject(), kCentre, kPauseControlsPosition, kPauseControlsSize,
                         kPauseControlsFontSize, vq::Text::Alignment::MiddleCenter, "");
  controls.colour = kPauseControlsColour;
  // Sits on the label's own object under the shade, so it is inactive whenever the menu is hidden.
  auto& line = controls.gameObject().AddComponent<ControlsLine>();
  line.label = controls;
  // The parent is the menu's shade, not the root, so hiding the menu takes the question out of
  // sight too.
  leave.confirm = BuildLeaveConfirm(device, shade.gameObject(), leaveRef);
  shade.gameObject().SetActive(false);
  // Must be the object that onBack tests below; with another one the back key would misread
  // whether the menu is open.
  pause.pauseMenu = shade.gameObject();

  // Escape (a gamepad's B) opens the pause menu and closes it again (the host's
  // question first, when it is open); inside it the keys move between its controls.
  auto& navigation = root.AddComponent<MenuNavigation>();
  navigation.root = shade.gameObject();
  navigation.highlight = widgets::MakeHighlight(device, root, kHighlightColour, kHighlightThickness);
  const vq::Ref<vq::GameObject> menuRef(&shade.gameObject());
  navigation.onBack.AddListener([ref, leaveRef, menuRef] {
    Pause* p = ref.get();
    vq::GameObject* m = menuRef.get();
    if (!p || !m) return;
    // The question comes first. While it is open the menu under it is still active, so going on to
    // the next test would resume the match instead of closing the question. Back pressed three
    // times from there: the first closes the question and returns, the second finds the menu
    // active and resumes, the third finds it hidden and pauses.
    if (LeaveMatch* l = leaveRef.get(); l && l->CloseConfirm()) return;
    if (m->activeSelf())
      p->ResumeGame();
    else
      p->PauseGame();
  });
}

}  // namespace velquor
