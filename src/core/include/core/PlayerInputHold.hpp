#pragma once
// Whether this device's own player counts as letting go of everything this frame: its
// sticks, keys, mouse aim and controller read as zero and its trigger as off, while
// the commands still go out every frame. That holds while the loading cover blocks
// input (the match is not shown yet, or is being left) and while the pause menu is
// open. The cover and the pause menu already catch touches; this holds back what does
// not come through them. Without a scene loader (a headless match, or one started by
// flags) nothing is held back by a cover.
namespace velquor {

bool PlayerInputHeldBack();

}  // namespace velquor
