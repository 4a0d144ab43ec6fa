#include "platform/runtime/GameObject.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

GameObject::GameObject(Device& device, std::string name, std::uint64_t id)
    : device_(device), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().active_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active || destroyed()) return;
  active_ = active;
  RefreshHierarchy();
}

void GameObject::RefreshHierarchy() {
  // The subtree's components are listed first: waking them may add, move or destroy
  // objects under this one.
  Device& device = device_;
  if (device.refreshLists_.size() <= device.refreshDepth_) device.refreshLists_.emplace_back();
  const std::size_t level = device.refreshDepth_++;
  struct LevelDone {
    std::size_t& depth;
    ~LevelDone() { --depth; }
  } done{device.refreshDepth_};
  device.refreshLists_[level].clear();
  VisitHierarchy(true, [&](GameObject& o) {
    for (auto& c : o.components_) device.refreshLists_[level].push_back(c.get());
    return true;
  });
  // Components made by a build still in progress wake when the build ends. Indexed,
  // because a deeper refresh may grow the outer vector of lists.
  for (std::size_t i = 0; i < device.refreshLists_[level].size(); ++i) {
    Component* c = device.refreshLists_[level][i];
    if (!c->destroyed() && !c->inBuild_) device.WakeComponent(*c);
  }
  device.refreshLists_[level].clear();
}

void GameObject::AdoptComponent(std::unique_ptr<Component> component, std::uint8_t frameCallbacks) {
  Component& c = *component;
  c.Attach(*this);
  c.frameCallbacks_ = frameCallbacks;
  components_.push_back(std::move(component));
  device_.RegisterComponent(c);
}

}  // namespace vq
