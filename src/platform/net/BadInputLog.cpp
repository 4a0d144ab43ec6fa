/*
 * Keeps a fading strike score and a line budget for each sender, created on first use, and lets a
 * line out only if its own budget and the shared one both agree.
 */
#include "BadInputLog.hpp"

#include <algorithm>

namespace vq {

BadInputLog::Source& BadInputLog::SourceOf(ConnectionId from) {
  for (Source& s : sources_)
    if (s.id == from) return s;
  sources_.push_back(Source{from});
  return sources_.back();
}

BadInputLog::Source& BadInputLog::Strike(ConnectionId from) {
  ++droppedCount_;
  marked_ = true;
  Source& source = SourceOf(from);
  const double now = clock_.unscaledTime();
  // Fading is worked out only when a strike arrives: 10 strikes followed by 1 s of quiet give 10 -
  // 5 + 1 = 6.
  source.strikes = std::max(0.0, source.strikes - (now - source.lastStrike) * kStrikesFadingPerSecond) + 1.0;
  source.lastStrike = now;
  return source;
}

bool BadInputLog::Allowed(LogBudget& own) {
  const double now = clock_.unscaledTime();
  if (!own.Take(now)) return false;
  if (all_.Take(now)) return true;
  // The line's own budget had already granted it, so the shared refusal is recorded there and
  // shows in its next "left out" count.
  own.LeaveOut();
  return false;
}

void BadInputLog::Write(LogBudget& own, LogLevel level, std::string line) {
  if (const std::uint64_t leftOut = own.TakeSuppressed(); leftOut > 0)
    line += fmt::format(" ({} more such lines were left out)", leftOut);
  log_.Write(level, std::move(line));
}

bool BadInputLog::OverLimit(ConnectionId from) const {
  for (const Source& s : sources_)
    if (s.id == from) return s.strikes > kStrikeLimit;
  return false;
}

void BadInputLog::Forget(ConnectionId from) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.id == from; }),
                 sources_.end());
}

}  // namespace vq
