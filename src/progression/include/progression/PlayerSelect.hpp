#pragma once
// The garage: a carousel of every skin, a select button for owned skins and a buy
// button with the price for the others. The selected skin's position in the skin list
// (`TargetIndex`) lives for the whole run, so the player's vehicle announces it in a
// match; its identifying name is kept in the preference "SelectedSkin".
#include <span>
#include <string>
#include <vector>

#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "progression/SkinHolder.hpp"
#include "progression/SkinInfo.hpp"

namespace vq {
class Device;
}

namespace velquor {

class PlayerSelect : public vq::Component {
 public:
  static vq::Ref<PlayerSelect>& Instance();
  // Index of the selected skin on the current device; 0 until a garage or the game's
  // start-up sets it.
  static int& TargetIndex();
  // The position of the skin named by "SelectedSkin" in `skins`; 0 when none matches.
  static int StoredSelection(vq::Device& device, std::span<const SkinInfo> skins);
  // Whether the skin is owned: its "isBought" preference, its `isFree` by default.
  static bool StoredOwnership(vq::Device& device, const SkinInfo& skin);

  // Scene settings.
  vq::Ref<vq::Camera> mainCamera;
  vq::Ref<vq::GameObject> left, center, right, invisibleLeft, invisibleRight;
  std::span<const SkinInfo> skinInfos = SkinInfos();
  std::string skinHolder;  // the carousel model's template; a bare model when empty
  vq::Ref<vq::Text> skinName;
  vq::Ref<vq::RectNode> skinNameBackground;
  vq::Ref<vq::GameObject> selectButton, buyButton;  // each with a text label inside
  vq::Ref<vq::Text> moneyText;
  vq::Ref<vq::Animator> moneyDenied;  // trigger "Shake"
  vq::Ref<vq::SoundSource> buySound, deniedSound;
  vq::Ref<vq::Renderable> axle, body, guns;  // the vehicle that stands in the menu
  std::vector<vq::Ref<vq::Renderable>> wheels;
  float deep = 0.0f;
  float distanceOffset = 0.0f;
  float invisibleOffset = 0.0f;
  float skinNameOffset = 0.0f;

  std::vector<vq::Ref<SkinHolder>> skinHolders;

  void Awake() override;
  void Update() override;

  void Move(int value);
  void Select();
  void Buy();
  void SetSelectedSkin();

  int index() const { return index_; }
  const SkinHolder* centred() const;

 private:
  void SetPivotPosition();
  void UpdateSkinHolders();
  void RefreshMainMenuBot();
  void PlaceHolder(int i, const vq::Ref<vq::GameObject>& slot, bool selected, bool invisible);

  int index_ = 0;
};

}  // namespace velquor
