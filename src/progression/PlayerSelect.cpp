/*
 * Runs the garage, where the player browses, buys and selects skins. Awake makes one model per
 * skin, so skinHolders[i] always belongs to skinInfos[i]. Two indices matter: index_ is the skin
 * in the centre, while TargetIndex() is the one chosen for play. Move changes only the first,
 * Select copies it to the second and stores it, and SetSelectedSkin brings the centre back to the
 * stored choice. Update redraws the buttons and balance from this state each frame, so the other
 * methods need not touch them.
 */
#include "progression/PlayerSelect.hpp"

#include <algorithm>

#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Screen.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/WalletAccess.hpp"

namespace velquor {

namespace {
constexpr const char* kSelectedSkinKey = "SelectedSkin";
std::string BoughtKey(const SkinInfo& skin) { return std::string(skin.name) + "isBought"; }

// Kept with the device and not in PlayerSelect, so the choice can be read and set while no garage
// exists, as CloudSession::Restore does.
struct GarageSelection {
  int TargetIndex = 0;
};

vq::Text* LabelIn(vq::GameObject* button) { return button ? button->GetComponentInChildren<vq::Text>(true) : nullptr; }
}  // namespace

vq::Ref<PlayerSelect>& PlayerSelect::Instance() { return vq::ClassInstance<PlayerSelect>(); }

int& PlayerSelect::TargetIndex() { return vq::Device::Current().Get<GarageSelection>().TargetIndex; }

// A missing or unknown name gives 0, the first skin, so the result is a valid index for any list
// that is not empty.
int PlayerSelect::StoredSelection(vq::Device& device, std::span<const SkinInfo> skins) {
  const std::string selected = vq::PreferencesStore::Of(device).GetString(kSelectedSkinKey);
  int found = 0;
  for (std::size_t i = 0; i < skins.size(); ++i)
    if (skins[i].name == selected) found = static_cast<int>(i);
  return found;
}

bool PlayerSelect::StoredOwnership(vq::Device& device, const SkinInfo& skin) {
  // The free flag is only the default: a free skin with nothing stored is owned, but a stored
  // value decides for free and paid skins alike.
  return vq::PreferencesStore::Of(device).GetInt(BoughtKey(skin), skin.isFree ? 1 : 0) == 1;
}

void PlayerSelect::Awake() {
  // The methods below index the skin lists without checking, so at least one skin is needed.
  VQ_ASSERT(!skinInfos.empty(), "the garage {} has no skins", gameObject().name());
  Instance() = this;
  // Comes first because the models made below start at the position of invisibleRight, which this
  // call moves.
  SetPivotPosition();

  vq::GameObject* spawnSlot = invisibleRight.get();
  const glm::vec3 start = spawnSlot ? spawnSlot->transform().position() : transform().position();
  const glm::quat facing = spawnSlot ? spawnSlot->transform().rotation() : glm::quat(1, 0, 0, 0);
  for (const SkinInfo& skin : skinInfos) {
    vq::GameObject* model = skinHolder.empty() ? nullptr : device().Instantiate(skinHolder, start, facing);
    // Even without a usable prefab a plain object is made, so that each skin gets a holder and the
    // two lists keep the same indices.
    if (!model) {
      model = &device().CreateObject("SkinHolder");
      model->transform().SetPosition(start);
      model->transform().SetRotation(facing);
    }
    SkinHolder* holder = model->GetComponent<SkinHolder>();
    if (!holder) holder = &model->AddComponent<SkinHolder>();
    holder->isBought = StoredOwnership(device(), skin);
    // The holder points into skinInfos, so the entries must stay where they are for as long as the
    // models are used.
    holder->skinInfo = &skin;
    holder->pos = start;
    holder->Paint();
    skinHolders.emplace_back(holder);
  }
  SetSelectedSkin();
  // Needed even after SetSelectedSkin, whose loop places nothing when the stored skin is already
  // the centred one.
  UpdateSkinHolders();
}

void PlayerSelect::SetPivotPosition() {
  // Spacing: the width of the ground the camera sees along the bottom of the screen.
  float spacing = distanceOffset;
  if (vq::Camera* camera = mainCamera.get()) {
    vq::PhysicsWorld& physics = device().Get<vq::PhysicsWorld>();
    const float width = vq::Screen::Of(device()).width();
    vq::RaycastHit a, b;
    // Both rays must hit the ground; if either misses, the spacing is just distanceOffset.
    if (physics.Raycast(camera->ScreenPointToRay({0.0f, 0.0f}), a) &&
        physics.Raycast(camera->ScreenPointToRay({width, 0.0f}), b))
      spacing += glm::distance(a.point, b.point);
  }
  const vq::GameObject* middle = center.get();
  if (!middle) return;
  const glm::vec3 c = middle->transform().localPosition();
  const auto place = [&](const vq::Ref<vq::GameObject>& slot, float shift) {
    if (vq::GameObject* s = slot.get()) {
      // The shift is added to the slot's present x, so running this twice would move the slots
      // twice. Height and depth are taken from the centre instead.
      const float x = s->transform().localPosition().x + shift;
      s->transform().SetLocalPosition({x, c.y, c.z + deep});
    }
  };
  // Left lies towards positive x. With a spacing of 10 and an invisibleOffset of 2 the shifts are
  // 5 and -5 for the visible slots, 12 and -12 for the invisible ones.
  place(left, spacing / 2.0f);
  place(right, -spacing / 2.0f);
  place(invisibleLeft, spacing + invisibleOffset);
  place(invisibleRight, -spacing - invisibleOffset);
}

// The caller makes sure that i is in range. If the slot is missing, the holder keeps its old
// position but still takes the new flags.
void PlayerSelect::PlaceHolder(int i, const vq::Ref<vq::GameObject>& slot, bool selected, bool invisible) {
  SkinHolder* holder = skinHolders[static_cast<std::size_t>(i)].get();
  if (!holder) return;
  if (const vq::GameObject* s = slot.get()) holder->pos = s->transform().position();
  holder->isSelected = selected;
  holder->isInvisible = invisible;
}

// Places the centred model and up to two on each side; the rest keep their last state. With index_
// 3 of 8, models 1 to 5 are placed and 0, 6 and 7 are untouched. That is why index_ must change by
// one step per call: a jump could leave a model standing in a visible slot.
void PlayerSelect::UpdateSkinHolders() {
  const int count = static_cast<int>(skinHolders.size());
  const int i = index_;
  PlaceHolder(i, center, true, false);
  if (i - 2 >= 0) PlaceHolder(i - 2, invisibleLeft, false, true);
  if (i - 1 >= 0) PlaceHolder(i - 1, left, false, false);
  if (i + 2 < count) PlaceHolder(i + 2, invisibleRight, false, true);
  if (i + 1 < count) PlaceHolder(i + 1, right, false, false);
  if (vq::Text* label = skinName.get()) label->text = std::string(skinInfos[static_cast<std::size_t>(i)].skinName);
}

const SkinHolder* PlayerSelect::centred() const { return skinHolders[static_cast<std::size_t>(index_)].get(); }

void PlayerSelect::Move(int value) {
  // Stops at the ends of the list: from index 3 of 5 skins, a move of 4 goes to 4. The loop body
  // runs at least once, so a move of 0 still refreshes the slots.
  const int target = std::clamp(index_ + value, 0, static_cast<int>(skinHolders.size()) - 1);
  // One slot at a time, as the arrows move it, so no model passed over stays centred.
  do {
    if (index_ != target) index_ += index_ < target ? 1 : -1;
    UpdateSkinHolders();
  } while (index_ != target);
}

void PlayerSelect::Select() {
  TargetIndex() = index_;
  vq::PreferencesStore::Of(device()).SetString(kSelectedSkinKey, skinInfos[static_cast<std::size_t>(index_)].name);
  RefreshMainMenuBot();
}

void PlayerSelect::Buy() {
  SkinHolder* holder = skinHolders[static_cast<std::size_t>(index_)].get();
  // A skin already owned is never charged again.
  if (!holder || holder->isBought) return;
  const SkinInfo& skin = skinInfos[static_cast<std::size_t>(index_)];
  // A balance equal to the price is enough.
  if (WalletMoney() < skin.price) {
    if (vq::Animator* shake = moneyDenied.get()) shake->SetTrigger("Shake");
    if (vq::SoundSource* sound = deniedSound.get()) sound->Play();
    return;
  }
  {
    // The skin and its price are one change on disk: a run cut short never leaves a
    // skin owned and unpaid, nor paid and not owned.
    vq::PreferencesStore& store = vq::PreferencesStore::Of(device());
    const vq::PreferencesStore::Transaction purchase(store);
    holder->isBought = true;
    store.SetInt(BoughtKey(skin), 1);
    ChangeWalletMoney(-skin.price);
  }
  if (vq::SoundSource* sound = buySound.get()) sound->Play();
}

void PlayerSelect::SetSelectedSkin() {
  TargetIndex() = StoredSelection(device(), skinInfos);
  RefreshMainMenuBot();
  // Step by step, so that every model passed over is left in its off-screen slot.
  while (index_ != TargetIndex()) {
    index_ += index_ < TargetIndex() ? 1 : -1;
    UpdateSkinHolders();
  }
}

// Paints the menu model with the chosen skin, not the centred one, so browsing leaves it
// unchanged. TargetIndex() must be set first.
void PlayerSelect::RefreshMainMenuBot() {
  const SkinInfo& skin = skinInfos[static_cast<std::size_t>(TargetIndex())];
  Paint(axle.get(), skin.axle);
  Paint(body.get(), skin.body);
  Paint(guns.get(), skin.guns);
  for (std::size_t i = 0; i < wheels.size() && i < 2; ++i) Paint(wheels[i].get(), skin.wheel);
}

void PlayerSelect::Update() {
  if (vq::RectNode* panel = skinNameBackground.get())
    if (const vq::Text* label = skinName.get())
      if (const vq::RectNode* rect = label->rect())
        panel->sizeDelta = {rect->sizeDelta.x + skinNameOffset, panel->sizeDelta.y};

  const SkinHolder* holder = centred();
  // A missing holder counts as not owned, which shows the buy button.
  const bool owned = holder && holder->isBought;
  vq::GameObject* select = selectButton.get();
  vq::GameObject* buy = buyButton.get();
  if (owned) {
    if (select) select->SetActive(true);
    if (buy) buy->SetActive(false);
    // The button of the skin already chosen is disabled and reads as selected.
    const bool chosen = index_ == TargetIndex();
    if (vq::Button* button = select ? select->GetComponent<vq::Button>() : nullptr) button->interactable = !chosen;
    if (vq::Text* label = LabelIn(select))
      label->text = LanguageManager::Translate(chosen ? "menu_selected" : "menu_select");
  } else {
    if (select) select->SetActive(false);
    if (buy) buy->SetActive(true);
    if (vq::Text* label = LabelIn(buy)) label->text = std::to_string(skinInfos[static_cast<std::size_t>(index_)].price);
  }
  if (vq::Text* money = moneyText.get()) money->text = std::to_string(WalletMoney());
}

}  // namespace velquor
