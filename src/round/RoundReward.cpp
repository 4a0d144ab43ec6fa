#include "round/RoundReward.hpp"

#include <cmath>

namespace velquor {

// nearbyint rounds in the default mode, to nearest with halves to even.
int RoundReward(int kills) { return static_cast<int>(std::nearbyint(static_cast<float>(kills) / 2.3f)); }

}  // namespace velquor
