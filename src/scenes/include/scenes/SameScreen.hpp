#pragma once
// Whether a match hosted from the menu is played by every one of its players on this
// screen, the window split into a view each: the menu's create screen switches it,
// and the program joins the other seats once the host is up. Kept on this device for
// the run, not stored.
namespace velquor {

bool& PlayOnSameScreen();

}  // namespace velquor
