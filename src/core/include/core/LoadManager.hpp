#pragma once
// The scene loader: one object for the whole run that owns the loading cover (a
// full-screen canvas group with the game's logo on it). It shows the start-up logo,
// loads the menu, and fades the cover in and out around every scene change of a match
// start or a return to the menu. Its fades run on its own object, so a fade started in
// one scene finishes in the next.
#include <string>

#include "core/SceneType.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Routine.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace velquor {

class LoadManager : public vq::Component {
 public:
  static constexpr const char* kLogoSceneName = "Logo";

  // Scene settings.
  vq::Ref<vq::GameObject> logo;          // the logo on the cover
  vq::Ref<vq::CanvasGroup> canvasGroup;  // the cover: alpha is its opacity
  float fadeTime = 1.0f;                 // seconds of one fade

  // Set by the scene that has just become ready; an Online fade-in waits for it.
  bool isLoaded = false;

  static vq::Ref<LoadManager>& Instance();

  // While the cover is up or fading it swallows touches, and the local player's keys,
  // mouse and controller count as let go (PlayerInputHeldBack).
  bool BlocksInput() const;

  void Awake() override;
  void Start() override;

  // Covers the screen, reaches the next scene, then uncovers it. Start it on the
  // loader itself (StartFadeIn) so that it outlives the scene that asked for it.
  vq::Routine FadeIn(SceneType sceneType, bool logoAnimation, std::string offlineSceneToLoad);
  vq::Routine FadeOut();
  // FadeIn started on this object: what every caller of a match start or a return uses.
  void StartFadeIn(SceneType sceneType, bool logoAnimation = false, std::string offlineSceneToLoad = "");

 private:
  void ShowLogo(bool shown);
  void SetBlocksInput(bool blocks);
  void SetAlpha(float alpha);
  float Alpha() const;
};

}  // namespace velquor
