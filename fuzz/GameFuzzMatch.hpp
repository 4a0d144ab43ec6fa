#pragma once
// The real game scene on a host and two clients in one process, kept across inputs
// (building the arena costs far more than one input) and built afresh when an input
// has broken the session, plus the rules checked after every input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/GameInvariants.hpp"
#include "support/GameTestbed.hpp"

namespace vqfuzz {

class GameFuzzMatch {
 public:
  // The running match, rebuilt when a client has dropped out or after many inputs
  // (so one long run does not drift into a state no real match reaches).
  static GameFuzzMatch& Get() {
    // Never destroyed at exit: the writer pools are thread-local and go first.
    static GameFuzzMatch* match = nullptr;
    static int uses = 0;
    if (!match || !match->Healthy() || ++uses > 5000) {
      delete match;
      match = new GameFuzzMatch();
      uses = 0;
    }
    return *match;
  }

  GameFuzzMatch() : bed_(vqtest::GameTestbedOptions(2)) {
    for (const auto& d : bed_.devices()) d->log().SetEcho(false);
    vqtest::SetCapacity(bed_, 3);
    if (!bed_.StartAll()) {
      std::fprintf(stderr, "the game match did not start\n");
      std::abort();
    }
    bed_.StepFrames(30);
    auto& net = bed_.Net(bed_.host());
    for (vq::ConnectionId c : net.connections())
      if (c != vq::kLocalConnection && remote_ == vq::kNoConnection) remote_ = c;
  }

  vqtest::NetTestbed& bed() { return bed_; }
  vq::ConnectionId remoteConnection() const { return remote_; }

  bool Healthy() {
    auto& net = bed_.Net(bed_.host());
    if (net.connections().size() != 3) return false;
    for (int i = 0; i < bed_.clientCount(); ++i)
      if (!bed_.LocalVehicle(bed_.client(i))) return false;
    return true;
  }

  // Two frames for whatever the input set off, then every rule on every device.
  void StepAndCheck() {
    bed_.StepFrames(2);
    for (const auto& d : bed_.devices()) {
      const std::string broken = vqtest::BrokenInvariant(*d);
      if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
      }
    }
  }

 private:
  vqtest::NetTestbed bed_;
  vq::ConnectionId remote_ = vq::kNoConnection;
};

}  // namespace vqfuzz
