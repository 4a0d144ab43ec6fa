#pragma once
// How the scene loader reaches the next scene after its cover is up: Online waits for
// the session manager to change scenes and for the new scene to report itself loaded;
// Offline loads the named scene itself.
namespace velquor {

enum class SceneType { Online = 0, Offline = 1 };

}  // namespace velquor
