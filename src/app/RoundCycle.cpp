#include "RoundCycle.hpp"

#include <fmt/format.h>

#include "RoundOverReport.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "round/DeathMenu.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/MenuScene.hpp"

namespace velquor::app {

RoundCycle::RoundCycle(vq::Device& device, std::optional<int> rounds, std::function<void(const std::string&)> print,
                       std::function<bool()> startNextRound)
    : device_(device), rounds_(rounds), print_(std::move(print)), startNextRound_(std::move(startNextRound)) {}

bool RoundCycle::InMenuWithoutSession() const {
  return vq::NetworkManager::Of(device_).mode() == vq::NetworkManager::Mode::Off && !device_.scenes().hasPending() &&
         device_.scenes().activeSceneName() == MenuSceneLayout::kMenuSceneName;
}

bool RoundCycle::done() const { return rounds_ && roundsOver_ >= *rounds_ && InMenuWithoutSession(); }

void RoundCycle::Update() {
  const double now = device_.clock().time();
  // A scene arrives at the end of a frame: the frame after the game scene's arrival is
  // the round's first. Leaving the scene (Home, a lost session) ends the round.
  const bool inGame =
      !device_.scenes().hasPending() && device_.scenes().activeSceneName() == GameSceneLayout::kSceneName;
  if (!inGame)
    gameFrames_ = 0;
  else if (gameFrames_ < 2 && ++gameFrames_ == 2)
    print_(fmt::format("round started: round {}\n", roundsOver_ + 1));
  DeathMenu* screen = DeathMenu::instance().get();
  if (screen && screen->paidOut() && screen != reported_.get()) {
    reported_ = vq::Ref<DeathMenu>(screen);
    ++roundsOver_;
    print_(FormatRoundOver(ReadRoundOver(*screen)));
    homeAt_ = now + kHomeDelaySeconds;
    betweenRounds_ = !rounds_ || roundsOver_ < *rounds_;
  }
  if (homeAt_ && now >= *homeAt_) {
    homeAt_.reset();
    // The host's Home takes everybody; when the host was quicker this screen is gone.
    if (DeathMenu* still = reported_.get()) still->Home();
  }
  if (starting_ && vq::NetworkManager::Of(device_).clientReady()) {
    starting_ = false;
    attempts_ = 0;
  }
  if (!betweenRounds_ || !InMenuWithoutSession()) {
    nextRoundAt_.reset();
    return;
  }
  // The menu's first frames set the run up again (the player count among them): the
  // next round waits a moment in it.
  if (!nextRoundAt_) nextRoundAt_ = now + kNextRoundDelaySeconds;
  if (now >= *nextRoundAt_) StartNextRound();
}

void RoundCycle::StartNextRound() {
  nextRoundAt_.reset();
  betweenRounds_ = false;
  starting_ = true;
  ++attempts_;
  if (!startNextRound_()) SessionEnded();
}

bool RoundCycle::SessionEnded() {
  if (betweenRounds_) return true;
  if (starting_) {
    if (attempts_ < kStartAttempts) {
      betweenRounds_ = true;  // try again after the pause
      return true;
    }
    starting_ = false;
    failed_ = true;
    return false;
  }
  // The last round asked for is over: the device is leaving as it should.
  return rounds_ && roundsOver_ >= *rounds_;
}

}  // namespace velquor::app
