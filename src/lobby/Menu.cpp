#include "lobby/Menu.hpp"

#include "ShownObjects.hpp"

#include <algorithm>
#include <cmath>

#include "core/ConnectionChecker.hpp"
#include "core/LoadManager.hpp"
#include "lobby/DisconnectException.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "lobby/ServersList.hpp"
#include "platform/device/ApplicationQuit.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/CloudSave.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/Preferences.hpp"

namespace velquor {

namespace {
void SetCameraEnabled(const vq::Ref<vq::Camera>& camera, bool enabled) {
  if (vq::Camera* c = camera.get()) c->SetEnabled(enabled);
}
}  // namespace

vq::Ref<Menu>& Menu::Instance() { return vq::ClassInstance<Menu>(); }

void Menu::Awake() { Instance() = vq::Ref<Menu>(this); }

void Menu::Start() {
  Preferences& prefs = Preferences::Of(device());
  if (vq::InputField* name = playerName.get()) name->SetTextWithoutNotify(prefs.GetString(prefs::kPlayerName));
  PlayersAmount() = prefs.GetInt(prefs::kPlayerAmount);
  PlayerAmount(0);
  // A device with no graphics device of its own hosts for everybody (neither stored
  // nor shown).
  if (vq::GraphicsDevice::Of(device()).identifier() == 0) PlayersAmount() = kMostPlayers;
  if (!LoadManager::Instance()) device().Instantiate(loadManager);
  if (LoadManager* loader = LoadManager::Instance().get()) loader->isLoaded = true;
  StartRoutine(LogoStart());
}

vq::Routine Menu::LogoStart() {
  if (vq::Camera* c = camera1.get()) c->transform().SetPosition(startPos);
  if (vq::CanvasGroup* group = mainCanvas.get()) {
    group->alpha = 0.0f;
    group->interactable = false;
  }
  co_await vq::WaitSeconds{0.5f};
  targetPos_ = endPos;
  co_await vq::WaitSeconds{0.5f};
  if (vq::CanvasGroup* group = mainCanvas.get()) group->interactable = true;
  for (float t = 0.0f; t < 1.0f; co_await vq::NextFrame{}) FadeCanvasStep(t, 1.0f);
}

// One frame of an interface fade: each step interpolates from the current alpha, so
// the fade eases out.
void Menu::FadeCanvasStep(float& t, float target) {
  t += device().clock().deltaTime() / canvasSmoothTime;
  if (vq::CanvasGroup* group = mainCanvas.get()) group->alpha = vq::Lerp(group->alpha, target, t);
}

void Menu::Update() {
  vq::Camera* camera = camera1.get();
  if (!camera || vq::IsZero(targetPos_)) return;
  camera->transform().SetPosition(vq::SmoothDamp(camera->transform().position(), targetPos_, refPos_, cameraSmoothTime,
                                                 device().clock().deltaTime()));
}

void Menu::LateUpdate() {
  vq::GameObject* logoObject = logo.get();
  vq::Camera* camera = camera1.get();
  if (!logoObject || !camera) return;
  vq::Transform& t = logoObject->transform();
  t.SetRotation(vq::LookRotation(camera->transform().forward()));
  KeepLogoInView(*camera, t);
}

// The set is laid out for a wide window; a narrower one (4:3, 5:4) sees less of the
// sky beside the camera, so the logo slides right until its left edge keeps a small
// margin inside the view. A wide window leaves it where the scene put it.
void Menu::KeepLogoInView(const vq::Camera& camera, vq::Transform& placed) {
  if (!logoHomeKnown_) {
    logoHome_ = placed.position();
    logoHomeKnown_ = true;
  }
  constexpr float kMarginOfViewWidth = 0.04f;
  const vq::Transform& eye = camera.transform();
  const glm::vec2 viewport = vq::Camera::ViewportSize(device());
  const float aspect = viewport.y > 0.0f ? viewport.x / viewport.y : 1.0f;
  const glm::vec3 fromEye = logoHome_ - eye.position();
  const float depth = glm::dot(fromEye, eye.forward());
  if (depth <= camera.nearClip) {
    placed.SetPosition(logoHome_);
    return;
  }
  const float halfView = depth * std::tan(glm::radians(camera.fieldOfView) * 0.5f) * aspect;
  const float leftmostCentre = -halfView * (1.0f - 2.0f * kMarginOfViewWidth) + logoHalfWidth;
  const float across = glm::dot(fromEye, eye.right());
  placed.SetPosition(logoHome_ + eye.right() * std::max(0.0f, leftmostCentre - across));
}

// ---------------------------------------------------------------- navigation

bool Menu::InterfaceShown() const {
  const vq::Animator* animator = mainAnimator.get();
  return animator && animator->GetBool(kShowMultiplayerInterface);
}

void Menu::Play() {
  if (transitionInProgress_) return;
  SetShown(multiplayerInterface, true);
  if (vq::Animator* animator = mainAnimator.get()) animator->SetBool(kShowMultiplayerInterface, true);
  ++index_;
}

void Menu::Multiplayer() {
  SetShown(modeSelect, false);
  SetShown(multiplayerOptions, true);
  ++index_;
}

void Menu::Create() {
  SetShown(multiplayerOptions, false);
  SetShown(create, true);
  ++index_;
}

void Menu::Join() {
  SetShown(multiplayerOptions, false);
  SetShown(join, true);
  if (NetworkDiscovery* discovery = NetworkDiscovery::Instance().get()) discovery->StartDiscovery();
  ++index_;
}

void Menu::Back() {
  switch (index_) {
    case 3:
      SetShown(multiplayerOptions, true);
      SetShown(create, false);
      SetShown(join, false);
      if (NetworkDiscovery* discovery = NetworkDiscovery::Instance().get()) discovery->StopDiscovery();
      if (ServersList* list = ServersList::Instance().get()) list->Refresh();
      --index_;
      break;
    case 2:
      SetShown(modeSelect, true);
      SetShown(multiplayerOptions, false);
      --index_;
      break;
    case 1:
      if (vq::Animator* animator = mainAnimator.get()) animator->SetBool(kShowMultiplayerInterface, false);
      --index_;
      break;
    default:
      break;
  }
}

void Menu::Settings() {
  if (transitionInProgress_ || InterfaceShown()) return;
  SetShown(settings, true);
}

void Menu::CloudSaveButton() {
  if (transitionInProgress_ || InterfaceShown()) return;
  const ConnectionChecker* checker = ConnectionChecker::Instance().get();
  SetShown(checker && checker->HasInternet ? cloudSave : noInternetWarning, true);
}

void Menu::ShowUpdradeAndCustomizeMenu() {
  if (transitionInProgress_ || InterfaceShown()) return;
  StartRoutine(LeftWipe());
}

void Menu::ShowMainMenu() {
  if (transitionInProgress_) return;
  StartRoutine(RightWipe());
}

void Menu::GoBack() {
  // The join warnings and the server list's windows sit over everything else.
  if (DisconnectException* popups = DisconnectException::Instance().get(); popups && popups->CloseWarning()) return;
  if (ServersList* list = ServersList::Instance().get(); list && list->CloseWindow()) return;
  // The cloud panel's own dialogs close before the panel does.
  if (const CloudSave* cloud = CloudSave::Instance().get(); cloud && IsShown(cloudSave))
    for (const vq::Ref<vq::GameObject>* dialog : {&cloud->restoreComplete, &cloud->restoreWarning})
      if (IsShown(*dialog)) {
        SetShown(*dialog, false);
        return;
      }
  for (const vq::Ref<vq::GameObject>* panel : {&noInternetWarning, &cloudSave, &settings})
    if (IsShown(*panel)) {
      SetShown(*panel, false);
      return;
    }
  if (IsShown(upgradeAndCustomize)) {
    ShowMainMenu();
    return;
  }
  Back();
}

void Menu::Quit() {
  if (transitionInProgress_ || InterfaceShown()) return;
  vq::ApplicationQuit::Of(device()).Request();
}

// ---------------------------------------------------------------- wipes

float Menu::CanvasWidth() const {
  const vq::RectNode* node = canvas.get();
  return node ? node->RectSize().x : 0.0f;
}

// The black panel spans from its left inset to the canvas width plus its right inset
// (a negative right inset pulls the right edge in); it covers the full height.
void Menu::SetBlackInsets(float left, float right) {
  blackLeft_ = left;
  blackRight_ = right;
  if (vq::RectNode* panel = black.get()) {
    panel->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    panel->SetOffsetMin({left, 0.0f});
    panel->SetOffsetMax({right, 0.0f});
  }
}

vq::Routine Menu::LeftWipe() {
  transitionInProgress_ = true;
  if (vq::RectNode* panel = black.get()) panel->gameObject().SetActive(true);
  SetBlackInsets(0.0f, blackRight_);
  // The panel grows from the left edge until it covers the screen.
  for (float t = 0.0f; t < 1.0f; co_await vq::NextFrame{}) {
    t += device().clock().deltaTime() / smoothTime;
    const float w = CanvasWidth();
    SetBlackInsets(0.0f, -w + w * std::clamp(t, 0.0f, 1.0f));
  }
  SetCameraEnabled(camera1, false);
  SetCameraEnabled(camera2, true);
  SetShown(main, false);
  SetShown(upgradeAndCustomize, true);
  // Its left edge sweeps to the right, uncovering the new screen from the left.
  for (float t = 0.0f; t < 1.0f; co_await vq::NextFrame{}) {
    t += device().clock().deltaTime() / smoothTime;
    SetBlackInsets(CanvasWidth() * std::clamp(t, 0.0f, 1.0f), blackRight_);
  }
  transitionInProgress_ = false;
}

vq::Routine Menu::RightWipe() {
  transitionInProgress_ = true;
  if (vq::RectNode* panel = black.get()) panel->gameObject().SetActive(true);
  SetBlackInsets(blackLeft_, 0.0f);
  // The panel grows from the right edge.
  for (float t = 0.0f; t < 1.0f; co_await vq::NextFrame{}) {
    t += device().clock().deltaTime() / smoothTime;
    const float w = CanvasWidth();
    SetBlackInsets(w - w * std::clamp(t, 0.0f, 1.0f), 0.0f);
  }
  SetCameraEnabled(camera1, true);
  SetCameraEnabled(camera2, false);
  SetShown(main, true);
  SetShown(upgradeAndCustomize, false);
  // Its right edge sweeps to the left.
  for (float t = 0.0f; t < 1.0f; co_await vq::NextFrame{}) {
    t += device().clock().deltaTime() / smoothTime;
    SetBlackInsets(blackLeft_, -CanvasWidth() * std::clamp(t, 0.0f, 1.0f));
  }
  transitionInProgress_ = false;
}

// ---------------------------------------------------------------- player count and name

void Menu::PlayerAmount(int value) {
  PlayersAmount() = std::clamp(PlayersAmount() + value, kFewestPlayers, kMostPlayers);
  if (vq::Text* label = playerAmountText.get())
    label->text = fmt::format("{} {}", PlayersAmount(), LanguageManager::Translate("menu_players"));
  Preferences::Of(device()).SetInt(prefs::kPlayerAmount, PlayersAmount());
}

void Menu::OnNameChange() {
  vq::InputField* field = playerName.get();
  if (!field) return;
  if (field->text().empty()) field->SetTextWithoutNotify("Player");
  Preferences::Of(device()).SetString(prefs::kPlayerName, field->text());
}

// ---------------------------------------------------------------- starting a match

void Menu::StartSingleplayer() { StartRoutine(Singleplayer()); }
void Menu::CreateGame() { StartRoutine(Host()); }
void Menu::JoinSavedServer(std::string ip) { StartRoutine(ConnectTo(std::move(ip))); }

vq::Routine Menu::Singleplayer() {
  PlayersAmount() = 1;  // not stored
  StartRoutine(StartLoading());
  if (LoadManager* loader = LoadManager::Instance().get()) loader->StartFadeIn(SceneType::Online);
  co_await vq::WaitSeconds{kSessionStartDelay};
  vq::NetworkManager::Of(device()).StartHost();
  // A single-player match is not advertised.
}

vq::Routine Menu::Host() {
  StartRoutine(StartLoading());
  if (LoadManager* loader = LoadManager::Instance().get()) loader->StartFadeIn(SceneType::Online);
  co_await vq::WaitSeconds{kSessionStartDelay};
  vq::NetworkManager::Of(device()).StartHost();
  if (NetworkDiscovery* discovery = NetworkDiscovery::Instance().get()) discovery->AdvertiseServer();
}

// A saved server's connect path: the server list's entries run it on their own object.
vq::Routine Menu::ConnectTo(std::string ip) {
  StartRoutine(StartLoading());
  if (LoadManager* loader = LoadManager::Instance().get()) loader->StartFadeIn(SceneType::Online);
  co_await vq::WaitSeconds{kSessionStartDelay};
  vq::NetworkManager::Of(device()).StartClient(ip);
  if (NetworkDiscovery* discovery = NetworkDiscovery::Instance().get()) discovery->StopDiscovery();
}

vq::Routine Menu::StartLoading() {
  targetPos_ = startPos;  // the camera flies back
  SetShown(logo, false);
  for (float t = 0.0f; t < 1.0f; co_await vq::NextFrame{}) FadeCanvasStep(t, 0.0f);
  co_await vq::WaitSeconds{kStartGuardSeconds};
  // Still here: the match never replaced the menu. Stop whatever started and begin
  // again from a fresh menu, which lifts the cover. (Stopping a session that had
  // started already loads the menu, its offline scene.)
  vq::NetworkManager::Of(device()).StopHost();
  if (!device().scenes().hasPending()) device().scenes().Load("Menu");
}

}  // namespace velquor
