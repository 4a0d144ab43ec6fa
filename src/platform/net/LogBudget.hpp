#pragma once
// Rate limit for log lines from one source: a burst of `burst` lines, then `perSecond`
// more each second. Lines over the budget are counted so the next written line can
// say how many were left out.
#include <algorithm>
#include <cstdint>
#include <utility>

namespace vq {

class LogBudget {
 public:
  LogBudget(double burst, double perSecond) : burst_(burst), perSecond_(perSecond), tokens_(burst) {}

  // True when a line may be written at `now` (seconds); otherwise the line is counted.
  bool Take(double now) {
    tokens_ = std::min(burst_, tokens_ + std::max(0.0, now - last_) * perSecond_);
    last_ = now;
    if (tokens_ >= 1.0) {
      tokens_ -= 1.0;
      return true;
    }
    ++suppressed_;
    return false;
  }
  // Counts a line left out for a reason of the caller's (another budget ran out).
  void LeaveOut() { ++suppressed_; }
  // Lines left out since the last call.
  std::uint64_t TakeSuppressed() { return std::exchange(suppressed_, 0); }

 private:
  double burst_;
  double perSecond_;
  double tokens_;
  double last_ = 0.0;
  std::uint64_t suppressed_ = 0;
};

}  // namespace vq
