/*
 * Pings one address in an endless routine and publishes whether the last ping succeeded. The flag
 * keeps its previous value while a new ping is under way.
 */
#include "core/ConnectionChecker.hpp"

#include "platform/device/Ping.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<ConnectionChecker>& ConnectionChecker::Instance() { return vq::ClassInstance<ConnectionChecker>(); }

ConnectionChecker::ConnectionChecker() = default;
ConnectionChecker::~ConnectionChecker() = default;

void ConnectionChecker::Awake() { Instance() = this; }

void ConnectionChecker::Start() { StartRoutine(Probe()); }

vq::Routine ConnectionChecker::Probe() {
  for (;;) {
    ping_ = std::make_unique<vq::Ping>(address, device().log());
    while (!ping_->isDone()) co_await vq::NextFrame{};
    // A negative time counts as unreachable, while a reply in 0 ms still counts as reachable.
    HasInternet = ping_->time() >= 0;
    ping_.reset();
    co_await vq::WaitSeconds{kProbeIntervalSeconds};
  }
}

}  // namespace velquor
