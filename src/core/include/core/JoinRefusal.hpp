#pragma once
// Why the host turned this device away, kept across the scene change back to the
// menu (DisconnectException shows it there once and clears it). Per device; not
// stored.
#include <string>

namespace velquor {

// The reasons on the wire are the names: "GameVersion" and "GameFull".
enum class Exceptions : int { None = 0, GameVersion = 1, GameFull = 2 };

struct JoinRefusal {
  Exceptions exception = Exceptions::None;
  std::string version;  // the host's version text with a GameVersion refusal

  static JoinRefusal& Current();
};

}  // namespace velquor
