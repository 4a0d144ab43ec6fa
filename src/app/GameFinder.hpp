#pragma once
// velquor --find: searches the LAN for S seconds and prints one line per game found,
// tab-separated: address, name, players (current/capacity), version. Exits 1 (with a
// line saying so) when it found none.
#include "AppOptions.hpp"

namespace velquor::app {

int RunFind(const AppOptions& options);

}  // namespace velquor::app
