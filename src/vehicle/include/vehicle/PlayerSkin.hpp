#pragma once
// Paints the vehicle in the skin chosen in the garage. The owning device announces
// the skin's index once, on the vehicle's first frame; the host keeps only indices of
// skins that exist, and every device paints its copy from the replicated index.
#include <span>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/Renderable.hpp"
#include "progression/SkinInfo.hpp"

namespace velquor {

class PlayerSkin : public vq::NetworkBehaviour {
  void OnCmdSyncSkin(int value);

 public:
  std::string_view networkClassName() const override { return "PlayerSkin"; }

  // Template settings.
  vq::Ref<vq::Renderable> axle, body, guns, leftWheel, rightWheel;
  std::span<const SkinInfo> skinsPrefab = SkinInfos();

  VQ_COMMAND(PlayerSkin, CmdSyncSkin);

  void Start() override;
  void Update() override;

  int skinIndex() const { return skinIndex_.value(); }

 private:
  vq::SyncVar<int> skinIndex_{*this, 0, "skinIndex"};
  int paintedIndex_ = -1;  // the look is repainted only when the index changes
};

}  // namespace velquor
