#include "round/DeathMenu.hpp"

#include <string>

#include "core/GameState.hpp"
#include "core/LoadManager.hpp"
#include "core/Pause.hpp"
#include "core/PlayerList.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "progression/CloudSave.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/Preferences.hpp"
#include "progression/Money.hpp"
#include "round/RoundReward.hpp"
#include "vehicle/CameraFollow.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {

namespace {
void StopPausing() {
  if (Pause* pause = Pause::Instance().get()) {
    pause->canPause = false;
    pause->ResumeGame();
  }
}
void ShowLabel(const vq::Ref<vq::Text>& label, std::string text) {
  if (vq::Text* t = label.get()) {
    t->SetLiteralText(std::move(text));  // names are the players' own: never markup
    t->SetEnabled(true);
  }
}
}  // namespace

vq::Ref<DeathMenu>& DeathMenu::instance() { return vq::ClassInstance<DeathMenu>(); }

void DeathMenu::Awake() {
  instance() = vq::Ref<DeathMenu>(this);
  RoundOver::Current() = this;
}

void DeathMenu::Start() {
  StartRoutine(Lifetime());
  StartRoutine(Disconnect());
}

bool DeathMenu::IsAllDead() const {
  PlayerList* roster = PlayerList::Instance().get();
  if (!roster) return true;
  // A parked vehicle (its device dropped) neither keeps the round going nor ends it.
  int inPlay = 0;
  for (const vq::Ref<Player>& entry : roster->players) {
    const Player* player = entry.get();
    if (player && player->away()) continue;
    ++inPlay;
    const Health* health = player ? player->gameObject().GetComponent<Health>() : nullptr;
    if (!health || !health->isDead.value()) return false;
  }
  return inPlay > 0 || roster->players.empty();
}

vq::Routine DeathMenu::Lifetime() {
  // 1. The host ends the round 1.5 s after the last vehicle went down; the clients
  //    follow its flag.
  //    A device that leaves before then (the pause menu's leave) ends no round and
  //    is paid nothing.
  while (!isAllDead.value()) {
    if (disconnect.value()) co_return;
    PlayerList* roster = PlayerList::Instance().get();
    if (isServer() && roster && !roster->players.empty() && IsAllDead()) {
      co_await vq::WaitSeconds{kRoundEndDelay};
      if (disconnect.value()) co_return;
      isAllDead.Set(true);
      co_await vq::NextFrame{};
      break;
    }
    co_await vq::NextFrame{};
  }
  // 2. No pausing from here on.
  StopPausing();
  // 3. The leaderboard.
  FillLeaderboard();
  // 4. The wave reached.
  if (vq::Text* label = round.get())
    if (const GameState* state = GameState::Instance().get())
      label->text = "<color=white>" + LanguageManager::Translate("menu_round") + " </color>" +
                    std::to_string(state->waves.value());
  // 5 to 7. The reward of the local player's kills, paid once.
  const PlayerStats* stats = PlayerStats::Instance().get();
  const int earned = RoundReward(stats ? stats->kills.value() : 0);
  if (vq::Text* label = reward.get())
    label->text =
        "<color=white>" + LanguageManager::Translate("menu_reward") + " </color>" + std::to_string(earned) + "$";
  rewardPaid_ = earned;
  if (Money* wallet = Money::Instance().get()) wallet->ChangeValue(earned);
  paidOut_ = true;
}

void DeathMenu::FillLeaderboard() {
  PlayerList* roster = PlayerList::Instance().get();
  if (!roster) return;
  const Player* local = Player::Instance().get();
  for (std::size_t i = 0; i < roster->players.size(); ++i) {
    const Player* player = roster->players[i].get();
    // A roster longer than the board (more players than rows) is cut at the board.
    if (!player || i >= leaderboardElements.size()) continue;
    if (player == local && i < highlight.size())
      if (vq::GameObject* mark = highlight[i].get()) mark->SetActive(true);
    LeaderboardElement* row = leaderboardElements[i].get();
    if (!row) continue;
    const PlayerName* name = player->gameObject().GetComponent<PlayerName>();
    ShowLabel(row->player, name ? name->DisplayName() : std::string(PlayerName::kDefaultName));
    const PlayerStats* counters = player->gameObject().GetComponent<PlayerStats>();
    ShowLabel(row->kills, std::to_string(counters ? counters->kills.value() : 0));
    ShowLabel(row->downs, std::to_string(counters ? counters->downs.value() : 0));
    ShowLabel(row->revives, std::to_string(counters ? counters->revives.value() : 0));
  }
}

vq::Routine DeathMenu::Disconnect() {
  while (!disconnect.value()) co_await vq::NextFrame{};
  if (LoadManager* loader = LoadManager::Instance().get()) loader->StartFadeIn(SceneType::Online);
  co_await vq::WaitSeconds{0.5f};
  // Leaving the session brings this device back to the menu, the offline scene.
  vq::NetworkManager& net = vq::NetworkManager::Of(device());
  net.StopClient();
  net.StopServer();
}

void DeathMenu::Home() {
  StopPausing();
  // On the host the flag reaches every client, so the whole session leaves; on a
  // client it changes on that device alone.
  disconnect.Set(true);
  // The menu saves the progress to the cloud once it is back.
  if (Preferences::Of(device()).GetYesNo(prefs::kCloudSaveEnabled)) CloudSave::SavePending() = true;
}

void DeathMenu::FadeInterface() {
  if (mainCanvas_.empty())
    for (const vq::Ref<vq::GameObject>& part : mainInterface)
      if (vq::GameObject* o = part.get()) mainCanvas_.emplace_back(&o->AddComponent<vq::CanvasGroup>());
  const float step = device().clock().deltaTime();
  for (const vq::Ref<vq::CanvasGroup>& group : mainCanvas_)
    if (vq::CanvasGroup* g = group.get()) g->alpha = vq::MoveTowards(g->alpha, 0.0f, step);
  if (vq::CanvasGroup* g = deathCanvas.get()) g->alpha = vq::MoveTowards(g->alpha, 1.0f, step);
}

void DeathMenu::Update() {
  if (!isAllDead.value()) return;
  if (CameraFollow* follow = CameraFollow::instance().get()) follow->SetEnabled(false);
  if (vq::Camera* camera = vq::Camera::Main(device()))
    if (vq::Transform* rig = camera->transform().parent()) {
      glm::vec3 at = rig->position();
      at.y = vq::Lerp(at.y, kCameraHeight, device().clock().deltaTime() * kCameraRise);
      rig->SetPosition(at);
    }
  if (vq::Canvas* canvas = gameObject().GetComponent<vq::Canvas>()) canvas->SetEnabled(true);
  FadeInterface();
}

}  // namespace velquor
