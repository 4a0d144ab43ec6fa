#pragma once
// The host's note of the pickups it removed in the last few seconds: their network id,
// kind and place. A device that took a pickup just before it went (two players may
// both take one, and one may expire as it is taken) claims it by an id the host no
// longer resolves; the note still tells which pickup that was.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "powerups/PowerUps.hpp"

namespace velquor {

class PickupsGone {
 public:
  // How long a removed pickup is remembered.
  static constexpr double kSeconds = 10.0;

  struct Gone {
    std::uint32_t netId = 0;
    PowerUps::PowerUpType kind = PowerUps::PowerUpType::Ammo;
    glm::vec3 position{0.0f};
    double at = 0.0;  // unscaled seconds
  };

  void Note(const Gone& gone);
  // The pickup removed under `netId` within kSeconds of `now`, if any.
  std::optional<Gone> Find(std::uint32_t netId, double now) const;

 private:
  std::vector<Gone> gone_;  // oldest first; a few at a time
};

}  // namespace velquor
