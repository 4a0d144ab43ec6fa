/*
 * Overwrites the local sticks from the command line's choices, or from the bot, whose branch
 * returns before the held values are looked at.
 */
#include "HeldSticks.hpp"

#include "AppOptions.hpp"
#include "EnemyAim.hpp"
#include "RunConfig.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor::app {

HeldSticks::HeldSticks(const AppOptions& options, const RunConfig& config)
    : drive_(config.drive), aim_(config.aim), aimNearest_(config.aimNearest), fire_(options.fire) {
  if (options.bot) bot_.emplace(options.seed);
}

void HeldSticks::Apply(vq::Device& device) {
  if (bot_) {
    HoldSticks(device, bot_->Steer(ViewOf(device), device.clock().time()));
    return;
  }
  JoystickInstance* sticks = JoystickInstance::Instance().get();
  if (!sticks) return;
  if (Joystick* stick = sticks->rightJoystick.get()) {
    if (aim_) stick->inputVector = *aim_;
    // Runs after the fixed aim and so replaces it; with no enemy to aim at, the stick is centred.
    if (aimNearest_) stick->inputVector = AimAtNearestEnemy(device).value_or(glm::vec2(0.0f));
  }
  // Only raises the flag; without --fire it is left as other input set it.
  if (fire_) sticks->isShootingPress = true;
  if (drive_)
    if (Joystick* stick = sticks->leftJoystick.get()) stick->inputVector = *drive_;
}

}  // namespace velquor::app
