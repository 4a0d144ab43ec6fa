/*
 * Holds one process-wide atomic flag, which nothing here clears once set.
 */
#include "StopFlag.hpp"

#include <atomic>
#include <csignal>

namespace velquor::app {

namespace {
std::atomic<bool> gStop{false};
// Does no more than store, since little else is permitted in a signal handler.
extern "C" void OnStopSignal(int) { gStop.store(true); }
}  // namespace

void StopFlag::Request() { gStop.store(true); }
bool StopFlag::Requested() { return gStop.load(); }

void StopFlag::InstallSignalHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

}  // namespace velquor::app
