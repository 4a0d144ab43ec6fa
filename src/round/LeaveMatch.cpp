/*
 * Passes a wish to leave the match on to DeathMenu's Home, either at once or after the question in
 * `confirm` is answered.
 */
#include "round/LeaveMatch.hpp"

#include "core/MatchCapacity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "round/DeathMenu.hpp"

namespace velquor {

namespace {
void SetShown(const vq::Ref<vq::GameObject>& ref, bool shown) {
  if (vq::GameObject* o = ref.get()) o->SetActive(shown);
}
}  // namespace

bool LeaveMatch::AsksFirst() const {
  // The host of a match with room for others (split-screen seats and bots included).
  return vq::NetworkManager::Of(device()).serverActive() && MatchCapacity() > 1;
}

void LeaveMatch::Leave() {
  if (AsksFirst())
    SetShown(confirm, true);
  else
    LeaveNow();
}

void LeaveMatch::LeaveNow() {
  SetShown(confirm, false);
  if (DeathMenu* round = DeathMenu::instance().get()) round->Home();
}

void LeaveMatch::Stay() { SetShown(confirm, false); }

void LeaveMatch::Update() {
  // Active itself but not in the hierarchy means a parent was hidden while the question was still
  // open. Clearing the question's own flag then keeps it from coming back together with that
  // parent.
  if (vq::GameObject* question = confirm.get(); question && question->activeSelf() && !question->activeInHierarchy())
    question->SetActive(false);
}

bool LeaveMatch::CloseConfirm() {
  const vq::GameObject* question = confirm.get();
  // False tells the caller that nothing was closed here.
  if (!question || !question->activeSelf()) return false;
  Stay();
  return true;
}

}  // namespace velquor
