#include "vehicle/PlayerSkin.hpp"

#include <fmt/format.h>

#include "platform/runtime/Device.hpp"
#include "progression/PlayerSelect.hpp"

namespace velquor {

void PlayerSkin::Start() {
  if (!isLocalPlayer()) return;
  const int chosen = PlayerSelect::TargetIndex();
  skinIndex_.Set(chosen);
  CmdSyncSkin(chosen);
}

void PlayerSkin::Update() {
  const int index = skinIndex_.value();
  if (index == paintedIndex_) return;
  paintedIndex_ = index;
  // A host of another version may know skins this one lacks: such a vehicle keeps
  // its last look.
  if (index < 0 || index >= static_cast<int>(skinsPrefab.size())) {
    device().log().Warning("Skin {} is not one of this game's {} skins; the vehicle keeps its look", index,
                           skinsPrefab.size());
    return;
  }
  const SkinInfo& skin = skinsPrefab[static_cast<std::size_t>(index)];
  Paint(axle.get(), skin.axle);
  Paint(body.get(), skin.body);
  Paint(guns.get(), skin.guns);
  Paint(leftWheel.get(), skin.wheel);
  Paint(rightWheel.get(), skin.wheel);
}

void PlayerSkin::OnCmdSyncSkin(int value) {
  // Every device indexes its skin list with the replicated value, so only a skin that
  // exists is kept.
  if (value < 0 || value >= static_cast<int>(skinsPrefab.size())) {
    RefuseCommand(fmt::format("skin {} is not one of the {} skins", value, skinsPrefab.size()));
    return;
  }
  skinIndex_.Set(value);
}

}  // namespace velquor
