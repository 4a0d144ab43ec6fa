#include "MenuLayout.hpp"
#include "MenuWidgets.hpp"
#include "RunObjects.hpp"
#include "lobby/MenuNavigation.hpp"
#include "core/Pause.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "scenes/MenuScene.hpp"

namespace velquor {

using namespace menu;

void BuildGamePause(vq::Device& device) {
  BuildWallet(device);

  vq::Canvas& canvas = widgets::MakeScreenCanvas(device, "Pause", kPauseSortingOrder);
  vq::GameObject& root = canvas.gameObject();
  auto& pause = root.AddComponent<Pause>();
  const vq::Ref<Pause> ref(&pause);
  widgets::MakeButton(device, "PauseButton", root, kTopCentre, kPauseButtonPosition, kPauseButton, "",
                      widgets::Action(ref, &Pause::PauseGame), "II");

  vq::RectNode& shade = widgets::MakeStretched(device, "PauseMenu", root);
  widgets::AddImage(shade, kShadeColour, true);
  vq::RectNode& box = widgets::MakePinned(device, "Box", shade.gameObject(), kCentre, {0.0f, 0.0f}, kPausePanelSize);
  widgets::AddImage(box, kPanelColour, true);
  widgets::MakeLabel(device, "Title", box.gameObject(), kTopCentre, kPanelTitlePosition, kPanelTitleSize,
                     kTitleFontSize, vq::Text::Alignment::MiddleCenter, "menu_paused");
  widgets::MakeButton(device, "Resume", box.gameObject(), kCentre, {0.0f, -20.0f}, kBigButton, "menu_resume",
                      widgets::Action(ref, &Pause::ResumeGame));
  shade.gameObject().SetActive(false);
  pause.pauseMenu = shade.gameObject();

  // Escape (a gamepad's B) opens the pause menu and closes it again; inside it the keys
  // move between its controls.
  auto& navigation = root.AddComponent<MenuNavigation>();
  navigation.root = shade.gameObject();
  navigation.highlight = widgets::MakeHighlight(device, root, kHighlightColour, kHighlightThickness);
  const vq::Ref<vq::GameObject> menuRef(&shade.gameObject());
  navigation.onBack.AddListener([ref, menuRef] {
    Pause* p = ref.get();
    vq::GameObject* m = menuRef.get();
    if (!p || !m) return;
    if (m->activeSelf())
      p->ResumeGame();
    else
      p->PauseGame();
  });
}

}  // namespace velquor
