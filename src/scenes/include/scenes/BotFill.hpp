#pragma once
// Whether a hosted match fills its empty slots with bots: the menu's create screen
// switches it, and the program starts the bots once the host is up. Kept on this
// device for the run, not stored.
namespace velquor {

bool& FillWithBots();

}  // namespace velquor
