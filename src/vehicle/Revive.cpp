#include "vehicle/Revive.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/RoundOver.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/runtime/Device.hpp"
#include "core/PlayerList.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {

namespace {
void SetAlpha(vq::Graphic* graphic, float target, float maxDelta) {
  if (graphic) graphic->colour.a = vq::MoveTowards(graphic->colour.a, target, maxDelta);
}
}  // namespace

int RevivePercent(float fill) {
  if (!(fill > 0.0f)) return 0;
  if (fill >= 1.0f) return 100;
  // A hair below the next whole percent still rounds up to it; float noise on a
  // whole value (0.07 * 100 = 7.0000005) does not.
  const int percent = static_cast<int>(std::ceil(fill * 100.0f - 1e-3f));
  return std::clamp(percent, 1, 99);
}

void Revive::OnTriggerStay(vq::Collider& other) {
  if (!isLocalPlayer()) return;
  const Health* own = health.get();
  if (!own || !own->isDead.value()) return;
  // A teammate counts by its body: its own revive zone (a trigger) overlapping this
  // vehicle reports here too, and must not count it a second time.
  if (other.isTrigger() || !other.CompareTag("Player")) return;
  vq::GameObject& teammate = other.gameObject();
  if (&teammate == &gameObject()) return;
  const Health* theirs = teammate.GetComponent<Health>();
  if (!theirs || theirs->isDead.value()) return;
  if (vq::SqrDistance(transform().position(), teammate.transform().position()) > kReviveSqrDistance) return;
  CmdReviveTime();
  reviver = vq::Ref<vq::GameObject>(&teammate);
}

void Revive::Update() {
  const float dt = device().clock().deltaTime();
  Health* h = health.get();
  if (h && h->isDead.value()) {
    if (!isReviveSetup) {
      showReviveBar = true;
      isReviveSetup = true;
      if (vq::UiImage* fill = healthBar.get()) fill->SetFillAmount(0.0f);
      if (vq::Text* text = healthText.get()) text->text = "0%";
      if (vq::ParticleSystem* fx = smoke.get()) fx->Play();
      if (vq::SoundSource* sound = deadSound.get()) sound->Play();
    }
    if (isLocalPlayer() && reviveTime.value() >= kReviveSeconds) {
      h->Revive();
      CmdResetReviveTime();
      CmdRegistreRevive(reviver.get());
    }
  } else if (isReviveSetup) {
    showReviveBar = false;
    isReviveSetup = false;
    if (vq::ParticleSystem* fx = smoke.get()) fx->Stop();
    if (vq::SoundSource* sound = reviveSound.get()) sound->Play();
  }
  // Once the round is over the bars hide.
  if (const RoundOver* round = RoundOver::Current().get(); round && round->RoundIsOver()) showReviveBar = false;
  if (showReviveBar)
    ShowBar(dt);
  else
    HideBar(dt);
}

void Revive::ShowBar(float dt) {
  SetAlpha(bar.get(), kBarBackAlpha, 2.0f * dt);
  SetAlpha(healthBar.get(), 1.0f, 2.0f * dt);
  SetAlpha(healthText.get(), 1.0f, 2.0f * dt);
  vq::UiImage* fill = healthBar.get();
  if (!fill) return;
  fill->SetFillAmount(vq::MoveTowards(fill->fillAmount, reviveTime.value() / kReviveSeconds, 6.0f * dt));
  if (vq::Text* text = healthText.get()) text->text = fmt::format("{}%", RevivePercent(fill->fillAmount));
}

void Revive::HideBar(float dt) {
  SetAlpha(bar.get(), 0.0f, 2.0f * dt);
  SetAlpha(healthBar.get(), 0.0f, 2.0f * dt);
  SetAlpha(healthText.get(), 0.0f, 2.0f * dt);
}

void Revive::BeginDown() {
  helpers_.clear();
  completed_ = false;
  credited_ = false;
  downAt_ = device().clock().unscaledTime();
}

int Revive::NoteTeammatesNear() {
  int near = 0;
  const PlayerList* roster = PlayerList::Instance().get();
  if (!roster) return 0;
  for (const vq::Ref<Player>& entry : roster->players) {
    const Player* player = entry.get();
    if (!player || &player->gameObject() == &gameObject()) continue;
    const Health* theirs = player->gameObject().GetComponent<Health>();
    if (!theirs || theirs->isDead.value()) continue;
    if (vq::SqrDistance(player->transform().position(), transform().position()) > kHelperReach * kHelperReach) continue;
    ++near;
    const vq::Ref<vq::GameObject> helper(&player->gameObject());
    if (std::find(helpers_.begin(), helpers_.end(), helper) == helpers_.end()) helpers_.push_back(helper);
  }
  return near;
}

bool Revive::ATeammateNearWentDownJustNow() const {
  const PlayerList* roster = PlayerList::Instance().get();
  if (!roster) return false;
  const double now = device().clock().unscaledTime();
  for (const vq::Ref<Player>& entry : roster->players) {
    const Player* player = entry.get();
    if (!player || &player->gameObject() == &gameObject()) continue;
    const Revive* theirs = player->gameObject().GetComponent<Revive>();
    if (!theirs || now - theirs->downAt_ > host_checks::kLagSeconds) continue;
    if (vq::SqrDistance(player->transform().position(), transform().position()) <= kHelperReach * kHelperReach)
      return true;
  }
  return false;
}

void Revive::OnCmdReviveTime() {
  const Health* h = health.get();
  if (!h || !h->isDead.value()) {
    // Steps an honest device sent before it saw its timer full arrive after it came up:
    // they add nothing, and say nothing.
    if (completed_) return;
    RefuseCommand("the vehicle is not down");
    return;
  }
  const int near = NoteTeammatesNear();
  if (near == 0) {
    // The downed device still saw alive a teammate the host has just seen go down: the
    // step adds nothing, quietly.
    if (ATeammateNearWentDownJustNow()) return;
    RefuseCommand("no living teammate is near it");
    return;
  }
  // One a physics step per teammate in the zone, with a lag's worth more at once.
  const double stepsPerSecond = near / static_cast<double>(device().clock().fixedDeltaTime());
  if (!steps_.Take(device().clock().unscaledTime(), stepsPerSecond, stepsPerSecond * host_checks::kLagSeconds + near)) {
    RefuseCommand("more revive steps than its teammates near it make");
    return;
  }
  // Each command stands for one physics step of a teammate in range, so it adds one
  // step's length: the revive keeps time whatever the host's frame rate.
  const float step = device().clock().fixedDeltaTime();
  reviveTime.Set(std::clamp(reviveTime.value() + step, 0.0f, kReviveSeconds));
  if (reviveTime.value() >= kReviveSeconds) completed_ = true;
}

void Revive::OnCmdResetReviveTime() { reviveTime.Set(0.0f); }

void Revive::OnCmdRegistreRevive(vq::GameObject* reviverObject) {
  // A reviver that left earns nobody a credit.
  if (!reviverObject) return;
  PlayerStats* stats = reviverObject->GetComponent<PlayerStats>();
  if (!stats) {
    RefuseCommand(fmt::format("\"{}\" has no player counters", reviverObject->name()));
    return;
  }
  // The credit comes once the vehicle is up again, after a revive the host timed.
  const Health* h = health.get();
  if (!completed_ || (h && h->isDead.value())) {
    RefuseCommand("no revive was completed");
    return;
  }
  if (credited_) {
    RefuseCommand("the revive was credited already");
    return;
  }
  if (std::find(helpers_.begin(), helpers_.end(), vq::Ref<vq::GameObject>(reviverObject)) == helpers_.end()) {
    RefuseCommand(fmt::format("\"{}\" was not near while the timer grew", reviverObject->name()));
    return;
  }
  credited_ = true;
  stats->revives.Set(stats->revives.value() + 1);
}

}  // namespace velquor
