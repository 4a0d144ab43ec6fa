/*
 * Builds the start-up logo scene and the loading cover, and registers the menu's content under
 * fixed names. RegisterMenuContent only ties each name to its builder function; the objects are
 * made when a scene or template is asked for by that name. BuildLogoScene does so itself for the
 * cover, so registration has to come before the logo scene is built.
 */
#include <string>

#include "MenuLayout.hpp"
#include "MenuWidgets.hpp"
#include "JoinScreen.hpp"
#include "RunObjects.hpp"
#include "core/LoadManager.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectNode.hpp"
#include "scenes/MenuScene.hpp"

namespace velquor {

using namespace menu;

namespace {

// The loading cover: a canvas over everything with a dark background that swallows
// pointers while the cover blocks input, and the game's name on it.
void BuildLoadManager(vq::GameObject& root) {
  vq::Device& device = root.device();
  vq::Canvas& canvas = root.AddComponent<vq::Canvas>();
  canvas.scaleMode = vq::Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {1280.0f, 720.0f};
  canvas.sortingOrder = kCoverSortingOrder;
  root.AddComponent<vq::RectNode>();
  auto& cover = root.AddComponent<vq::CanvasGroup>();
  // The cover starts transparent and lets pointers through, so making it changes nothing on screen
  // until its group is driven.
  cover.alpha = 0.0f;
  cover.blocksRaycasts = false;
  widgets::AddImage(widgets::MakeStretched(device, "Background", root), kCoverColour, true);
  vq::Text& logo = widgets::MakeLabel(device, "Logo", root, kCentre, {0.0f, 0.0f}, kCoverLogoSize, kCoverLogoFontSize,
                                      vq::Text::Alignment::MiddleCenter, "", "VELQUOR");
  logo.colour = kLogoSceneColour;
  auto& loader = root.AddComponent<LoadManager>();
  loader.logo = logo.gameObject();
  loader.canvasGroup = cover;
  loader.fadeTime = kCoverFadeSeconds;
}

}  // namespace

// The run objects come first, then a camera, the picture and last the cover.
void BuildLogoScene(vq::Device& device) {
  BuildRunObjects(device);
  device.CreateObject("Camera").AddComponent<vq::Camera>();
  // The start-up picture the cover fades in over: the game's name on its colour.
  vq::Canvas& canvas = widgets::MakeScreenCanvas(device, "LogoCanvas", 0);
  widgets::AddImage(widgets::MakeStretched(device, "Background", canvas.gameObject()), kLogoSceneColour, false);
  widgets::MakeLabel(device, "Title", canvas.gameObject(), kCentre, {0.0f, 0.0f}, kCoverLogoSize, kCoverLogoFontSize,
                     vq::Text::Alignment::MiddleCenter, "", "VELQUOR");
  widgets::MakeLabel(device, "Subtitle", canvas.gameObject(), kCentre, kLogoSubtitlePosition, kCoverLogoSize,
                     kLogoSubtitleFontSize, vq::Text::Alignment::MiddleCenter, "", "cooperative arena shooter");
  // The cover's canvas sorts at 100 and LogoCanvas at 0, so the cover draws over this picture
  // whatever the order of creation.
  device.Instantiate(MenuSceneLayout::kLoadManagerTemplate);
}

// The names come from MenuSceneLayout, which the code that loads or instantiates them shares; a
// name changed in one place only would no longer be found.
void RegisterMenuContent(vq::Device& device) {
  device.templates().Register(MenuSceneLayout::kLoadManagerTemplate, BuildLoadManager);
  RegisterServerEntryTemplate(device);
  device.scenes().Register(MenuSceneLayout::kLogoSceneName, BuildLogoScene);
  device.scenes().Register(MenuSceneLayout::kMenuSceneName, BuildMenuScene);
}

}  // namespace velquor
