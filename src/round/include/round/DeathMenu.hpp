#pragma once
// The end of a round. The host decides that the round is over once every vehicle has
// been down for 1.5 seconds and says so through `isAllDead`; every device then fades
// its in-game interface out, lifts the camera, fills the leaderboard with each
// player's counters, shows the wave reached and the money earned, and pays that money
// into its own wallet, once. Home leaves: on the host the whole session, on a client
// that device alone. Home pressed before the round is over (the pause menu's leave)
// leaves the same way and pays nothing.
#include <vector>

#include "core/RoundOver.hpp"
#include "platform/runtime/Routine.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Text.hpp"
#include "round/LeaderboardElement.hpp"

namespace velquor {

class DeathMenu : public RoundOver {
 public:
  static constexpr float kRoundEndDelay = 1.5f;
  static constexpr float kCameraHeight = 38.0f;
  static constexpr float kCameraRise = 0.35f;

  std::string_view networkClassName() const override { return "DeathMenu"; }
  static vq::Ref<DeathMenu>& instance();

  // Scene settings. The in-game interface is given as its canvases: each gets the
  // fading group of the interface when the round ends (a group above the heads-up
  // widgets would cost every frame's drawing until then).
  std::vector<vq::Ref<vq::GameObject>> mainInterface;
  vq::Ref<vq::CanvasGroup> deathCanvas;
  vq::Ref<vq::Text> round;
  vq::Ref<vq::Text> reward;
  std::vector<vq::Ref<LeaderboardElement>> leaderboardElements;
  std::vector<vq::Ref<vq::GameObject>> highlight;

  vq::SyncVar<bool> isAllDead{*this, 0, "isAllDead"};

  // The in-game interface's groups, made at the round's end.
  const std::vector<vq::Ref<vq::CanvasGroup>>& mainCanvas() const { return mainCanvas_; }
  // The money this round paid (0 until it is over).
  int rewardPaid() const { return rewardPaid_; }
  // The board is filled and the reward paid: what the round-over screen shows is final.
  bool paidOut() const { return paidOut_; }

  // True when every vehicle in the roster is down (and for an empty roster).
  bool IsAllDead() const;
  bool RoundIsOver() const override { return isAllDead.value(); }
  // The home button.
  void Home();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  vq::SyncVar<bool> disconnect{*this, 1, "disconnect"};

  vq::Routine Lifetime();
  vq::Routine Disconnect();
  void FillLeaderboard();
  void FadeInterface();

  std::vector<vq::Ref<vq::CanvasGroup>> mainCanvas_;
  int rewardPaid_ = 0;
  bool paidOut_ = false;
};

}  // namespace velquor
