/*
 * Keeps recently removed pickups in a list that Note prunes as it adds and Find searches by
 * network id.
 */
#include "powerups/PickupsGone.hpp"

#include <algorithm>

namespace velquor {

void PickupsGone::Note(const Gone& gone) {
  // Erasing the same id first leaves one entry per id, the newest.
  std::erase_if(gone_, [&](const Gone& g) { return gone.at - g.at > kSeconds || g.netId == gone.netId; });
  gone_.push_back(gone);
}

std::optional<PickupsGone::Gone> PickupsGone::Find(std::uint32_t netId, double now) const {
  // Age is checked again because pruning happens only in Note.
  for (const Gone& g : gone_)
    if (g.netId == netId && now - g.at <= kSeconds) return g;
  return std::nullopt;
}

}  // namespace velquor
