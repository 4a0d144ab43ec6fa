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
  std::vector<Component*> all;
  VisitHierarchy(true, [&](GameObject& o) {
    for (auto& c : o.components_) all.push_back(c.get());
    return true;
  });
  // Components made by a build still in progress wake when the build ends.
  for (Component* c : all)
    if (!c->destroyed() && !c->inBuild_) device_.WakeComponent(*c);
}

void GameObject::AdoptComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.Attach(*this);
  components_.push_back(std::move(component));
  device_.RegisterComponent(c);
}

}  // namespace vq
