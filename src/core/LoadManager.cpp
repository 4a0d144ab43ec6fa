/*
 * Covers the screen during a scene change: FadeIn raises the cover's opacity, waits for the scene
 * and starts FadeOut, which lifts it again. Offline scenes are loaded here; for other types the
 * wait ends once GameState sets isLoaded. The cover blocks input from the start of FadeIn to the
 * end of FadeOut.
 */
#include "core/LoadManager.hpp"

#include <algorithm>

#include "core/Pause.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<LoadManager>& LoadManager::Instance() { return vq::ClassInstance<LoadManager>(); }

void LoadManager::Awake() { vq::KeepFirstAcrossLoads(*this, Instance()); }

void LoadManager::Start() {
  if (device().scenes().activeSceneName() == kLogoSceneName) StartFadeIn(SceneType::Offline, true, "Menu");
}

void LoadManager::StartFadeIn(SceneType sceneType, bool logoAnimation, std::string offlineSceneToLoad) {
  StartRoutine(FadeIn(sceneType, logoAnimation, std::move(offlineSceneToLoad)));
}

void LoadManager::ShowLogo(bool shown) {
  if (vq::GameObject* o = logo.get()) o->SetActive(shown);
}
void LoadManager::SetBlocksInput(bool blocks) {
  if (vq::CanvasGroup* cover = canvasGroup.get()) cover->blocksRaycasts = blocks;
}
bool LoadManager::BlocksInput() const {
  const vq::CanvasGroup* cover = canvasGroup.get();
  return cover && cover->blocksRaycasts;
}
void LoadManager::SetAlpha(float alpha) {
  if (vq::CanvasGroup* cover = canvasGroup.get()) cover->alpha = std::clamp(alpha, 0.0f, 1.0f);
}
// With no cover this reports fully opaque, so FadeIn skips its opacity loop and goes straight to
// the loading.
float LoadManager::Alpha() const {
  const vq::CanvasGroup* cover = canvasGroup.get();
  return cover ? cover->alpha : 1.0f;
}

vq::Routine LoadManager::FadeIn(SceneType sceneType, bool logoAnimation, std::string offlineSceneToLoad) {
  // Cleared before the first wait, so a ready signal from the previous scene cannot
  // end this fade.
  isLoaded = false;
  SetBlocksInput(true);
  // With the logo animation the logo stays hidden until the cover is opaque, then shows for half a
  // second before loading starts.
  ShowLogo(!logoAnimation);
  // A cover that is already partly visible goes on from its opacity.
  float t = Alpha();
  while (t < 1.0f) {
    // Progress is a fraction of fadeTime: with fadeTime 1, a frame of 0.25 s adds 0.25, so a fade
    // from clear takes four such frames.
    t += device().clock().deltaTime() / fadeTime;
    SetAlpha(vq::Lerp(0.0f, 1.0f, std::clamp(t, 0.0f, 1.0f)));
    co_await vq::NextFrame{};
  }
  ShowLogo(true);
  if (logoAnimation) co_await vq::WaitSeconds{0.5f};

  if (sceneType == SceneType::Offline) {
    auto load = device().scenes().LoadAsync(offlineSceneToLoad);
    while (!load->isDone) co_await vq::NextFrame{};
  } else {
    while (!isLoaded) co_await vq::NextFrame{};
  }
  StartRoutine(FadeOut());
}

vq::Routine LoadManager::FadeOut() {
  float t = 0.0f;
  // The body runs at least once, and the fully clear cover lasts one more frame before pausing is
  // allowed and input released.
  do {
    t += device().clock().deltaTime() / fadeTime;
    SetAlpha(vq::Lerp(1.0f, 0.0f, std::clamp(t, 0.0f, 1.0f)));
    co_await vq::NextFrame{};
  } while (t < 1.0f);
  if (Pause* pause = Pause::Instance().get()) pause->canPause = true;
  SetBlocksInput(false);
}

}  // namespace velquor
