#pragma once
// The menu scene's controller, the game's front door: the camera fly-in and the logo,
// the player's name, the player count for hosted games, the main screen with its
// settings, cloud and upgrade-and-customize buttons, the play interface with its four
// nested screens and one Back, and the three ways to start a match (single player,
// create, join). The scene loader owns the cover around the scene changes.
//
// PlayersAmount, the capacity of a hosted match (1 in single player), outlives the
// menu: the game scene reads it. It is read again from the preferences on every load
// of the menu, so single player's 1 never outlives the return.
#include <string>

#include <glm/glm.hpp>

#include "core/MatchCapacity.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Routine.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class Menu : public vq::Component {
 public:
  static constexpr const char* kShowMultiplayerInterface = "ShowMultiplayerInterface";
  static constexpr int kFewestPlayers = 2;
  static constexpr int kMostPlayers = 4;
  // How long a started match may take to replace the menu before the menu comes back.
  static constexpr float kStartGuardSeconds = 8.0f;
  // From the start of the cover's fade to the start of the session.
  static constexpr float kSessionStartDelay = 0.5f;

  // Scene settings.
  vq::Ref<vq::Camera> camera1;          // the main menu camera
  vq::Ref<vq::Camera> camera2;          // the upgrade-and-customize camera
  vq::Ref<vq::GameObject> menuVehicle;  // the vehicle in the menu, in the selected skin
  vq::Ref<vq::GameObject> logo;
  float logoHalfWidth = 0.0f;  // a window narrower than the set slides the logo in by this
  vq::Ref<vq::CanvasGroup> mainCanvas;
  vq::Ref<vq::GameObject> main;
  vq::Ref<vq::InputField> playerName;
  vq::Ref<vq::GameObject> settings;
  vq::Ref<vq::GameObject> cloudSave;
  vq::Ref<vq::GameObject> noInternetWarning;
  vq::Ref<vq::GameObject> multiplayerInterface;
  vq::Ref<vq::Animator> mainAnimator;
  vq::Ref<vq::GameObject> modeSelect;
  vq::Ref<vq::GameObject> multiplayerOptions;
  vq::Ref<vq::GameObject> create;
  vq::Ref<vq::GameObject> join;
  vq::Ref<vq::Text> playerAmountText;
  vq::Ref<vq::GameObject> upgradeAndCustomize;
  vq::Ref<vq::RectNode> black;
  vq::Ref<vq::RectNode> canvas;
  std::string loadManager;  // template of the LoadManager made when none exists
  float smoothTime = 0.35f;
  glm::vec3 startPos{0.0f};
  glm::vec3 endPos{0.0f};
  float cameraSmoothTime = 0.6f;
  float canvasSmoothTime = 0.6f;

  // Players a hosted match waits for and admits; 1 for single player. Per device.
  static int& PlayersAmount() { return MatchCapacity(); }
  static vq::Ref<Menu>& Instance();

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // Play interface navigation.
  void Play();
  void Multiplayer();
  void Create();
  void Join();
  void Back();
  // Panels and the wipes to and from the upgrade-and-customize screen.
  void Settings();
  void CloudSaveButton();
  void ShowUpdradeAndCustomizeMenu();
  void ShowMainMenu();
  // Escape on the keyboard, B on a gamepad: closes an open panel, leaves the
  // upgrade-and-customize screen, or goes one screen back.
  void GoBack();
  // The desktop's quit button: the program ends.
  void Quit();

  void PlayerAmount(int value);
  void OnNameChange();

  void StartSingleplayer();
  void CreateGame();
  // Joins the game at a saved address (host[:port]; the game port when none is given):
  // the path a saved server of the server list takes.
  void JoinSavedServer(std::string ip);
  // Fades the menu out and, should the match not replace the menu in time, stops the
  // session and brings a fresh menu back. Started on the menu or on a server entry.
  vq::Routine StartLoading();

  int index() const { return index_; }
  bool transitionInProgress() const { return transitionInProgress_; }

 private:
  vq::Routine LogoStart();
  vq::Routine Singleplayer();
  vq::Routine Host();
  vq::Routine ConnectTo(std::string ip);
  vq::Routine LeftWipe();
  vq::Routine RightWipe();
  bool InterfaceShown() const;
  float CanvasWidth() const;
  void SetBlackInsets(float left, float right);
  void FadeCanvasStep(float& t, float target);
  void KeepLogoInView(const vq::Camera& camera, vq::Transform& placed);

  glm::vec3 targetPos_{0.0f};
  glm::vec3 refPos_{0.0f};
  bool transitionInProgress_ = false;
  int index_ = 0;
  float blackLeft_ = 0.0f;
  float blackRight_ = 0.0f;
  glm::vec3 logoHome_{0.0f};  // where the scene put the logo
  bool logoHomeKnown_ = false;
};

}  // namespace velquor
