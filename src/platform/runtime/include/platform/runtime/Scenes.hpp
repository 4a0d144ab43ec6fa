#pragma once
// Scenes registered by name and built by code. Loading tears down every object not
// marked to survive loads, then runs the scene's builder.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

class Device;

using SceneBuilder = std::function<void(Device&)>;

// Progress of a background load; `isDone` once the new scene is in place.
struct SceneLoadOperation {
  std::string scene;
  bool isDone = false;
  float progress = 0.0f;
  int framesToWait = 0;  // background loads spend a frame loading before the switch
};

class Scenes {
 public:
  explicit Scenes(Device& device) : device_(device) {}

  void Register(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }
  bool Contains(std::string_view name) const { return builders_.find(name) != builders_.end(); }

  // Outside a frame the load happens at once; inside one it happens at the end of the
  // frame. Returns false (with an error line) for an unknown scene.
  bool Load(std::string_view name);
  // Loads over the following frames; the operation reports when it is done.
  std::shared_ptr<SceneLoadOperation> LoadAsync(std::string_view name);

  const std::string& activeSceneName() const { return active_; }
  // Called with the scene's name after each load, until removed with the returned id.
  int OnLoaded(std::function<void(const std::string&)> listener) {
    listeners_.emplace_back(++lastListener_, std::move(listener));
    return lastListener_;
  }
  void RemoveLoadedListener(int id) {
    for (auto& l : listeners_)
      if (l.first == id) l.second = nullptr;
  }

  // Used by the device at the end of a frame.
  void ProcessPending();
  bool hasPending() const { return !pending_.empty(); }

 private:
  void LoadNow(const std::string& name);

  Device& device_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::string active_;
  std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners_;
  int lastListener_ = 0;
};

}  // namespace vq
