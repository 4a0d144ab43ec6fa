/*
 * Switches scenes by name. Load runs at once when the device isn't busy and otherwise queues,
 * while LoadAsync queues any registered scene; ProcessPending works the queue off. Both routes end
 * in LoadNow, which clears the old objects, runs the builder, then tells the systems and
 * listeners.
 */
#include "platform/runtime/Scenes.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

bool Scenes::Load(std::string_view name) {
  if (!Contains(name)) {
    device_.log().Error("Scene \"{}\" couldn't be loaded: it is not registered", name);
    return false;
  }
  if (!device_.busy()) {
    LoadNow(std::string(name));
    return true;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene = std::string(name);
  pending_.push_back(op);
  return true;
}

std::shared_ptr<SceneLoadOperation> Scenes::LoadAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene = std::string(name);
  if (!Contains(name)) {
    device_.log().Error("Scene \"{}\" couldn't be loaded: it is not registered", name);
    // Marked done though nothing was loaded, so a caller polling isDone doesn't wait for ever.
    op->isDone = true;
    op->progress = 1.0f;
    return op;
  }
  // A background load spends one frame "loading" before the switch, like a real
  // asynchronous load, so callers can show progress.
  op->framesToWait = 1;
  pending_.push_back(op);
  return op;
}

void Scenes::ProcessPending() {
  if (pending_.empty()) return;
  std::vector<std::shared_ptr<SceneLoadOperation>> due;
  // Emptied first, because LoadNow can queue further loads and waiting ones are put back while
  // this loop runs.
  due.swap(pending_);
  for (auto& op : due) {
    // With framesToWait at 1, the first pass only shows 0.9 and the next one loads.
    if (op->framesToWait > 0) {
      --op->framesToWait;
      op->progress = 0.9f;
      pending_.push_back(op);
      continue;
    }
    LoadNow(op->scene);
    op->progress = 1.0f;
    op->isDone = true;
  }
}

void Scenes::LoadNow(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) return;
  Device::Scope scope(device_);
  Device::CallbackScope loading(device_);  // loads asked for meanwhile wait their turn
  device_.UnloadSceneObjects();
  active_ = name;
  device_.BeginBuild();
  it->second(device_);
  device_.EndBuild();
  for (std::size_t i = 0; i < device_.systems_.size(); ++i)
    if (device_.systems_[i]) device_.systems_[i]->SceneLoaded();
  for (std::size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i].second) listeners_[i].second(name);
}

}  // namespace vq
