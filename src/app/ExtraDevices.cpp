#include "ExtraDevices.hpp"

#include <cstdio>

#include "AppOptions.hpp"
#include "RunConfig.hpp"
#include "WindowedRunner.hpp"
#include "lobby/Menu.hpp"
#include "platform/net/NetworkManager.hpp"
#include "scenes/BotFill.hpp"
#include "scenes/SameScreen.hpp"

namespace velquor::app {

ExtraDevices::ExtraDevices(const AppOptions& options, const RunConfig& config)
    : options_(options), throughMenu_(config.throughMenu) {}

bool ExtraDevices::JoinAskedBots() {
  if (options_.bots == 0) return true;
  bots_.emplace(options_, options_.bots);
  return bots_->Join();
}

bool ExtraDevices::JoinAskedSeats(WindowedRunner& window) {
  return options_.local <= 1 || JoinSeats(window, options_.local);
}

bool ExtraDevices::JoinSeats(WindowedRunner& window, int seats) {
  seats_.emplace(options_, seats);
  if (!seats_->Join()) {
    seats_.reset();
    return false;
  }
  for (vq::Device* seat : seats_->devices()) window.AddSeat(*seat);
  return true;
}

void ExtraDevices::LeaveWindow(WindowedRunner& window) {
  if (!seats_) return;
  for (vq::Device* seat : seats_->devices()) window.RemoveSeat(*seat);
  seats_.reset();
}

void ExtraDevices::FollowSession(WindowedRunner& window, const vq::NetworkManager& net) {
  const bool hostWithRoom = net.serverActive() && Menu::PlayersAmount() > 1;
  // Once per hosted session: a session whose seats could not join plays on without them.
  if (throughMenu_ && !seats_ && !seatsTried_ && PlayOnSameScreen() && hostWithRoom) {
    seatsTried_ = true;
    if (!JoinSeats(window, Menu::PlayersAmount()))
      std::fprintf(stderr, "velquor: the same-screen seats could not join\n");
  } else if (!net.serverActive()) {
    LeaveWindow(window);
    seatsTried_ = false;
  }
  // The menu's "fill with bots": once its host is up, bots take the empty slots
  // (unless the seats on this screen took them).
  if (throughMenu_ && !bots_ && !seatsTried_ && FillWithBots() && hostWithRoom) {
    bots_.emplace(options_, Menu::PlayersAmount() - 1);
    if (!bots_->Join()) bots_.reset();
  } else if (throughMenu_ && bots_ && !net.serverActive()) {
    bots_.reset();
  }
}

void ExtraDevices::StepBots(float unscaledDelta) {
  if (bots_) bots_->Step(unscaledDelta);
}

}  // namespace velquor::app
