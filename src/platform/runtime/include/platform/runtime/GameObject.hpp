#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
// Objects are owned by their device; game code holds Refs to them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/MemoryPool.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Transform.hpp"

namespace vq {

class Device;

class GameObject {
 public:
  VQ_POOLED_ALLOCATION
  using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

  GameObject(Device& device, std::string name, std::uint64_t id);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Device& device() const { return device_; }
  std::uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Physics layer (0..31) of the object's colliders.
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AdoptComponent(std::move(component), Component::FrameCallbacksOf<T>());
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    ForEachComponent<T>([&](T& t) { out.push_back(&t); });
  }
  // Calls `visit` for each live component of type T, in order, without building a
  // list (for lookups made every drawn frame).
  template <class T, class F>
  void ForEachComponent(F&& visit) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) visit(*t);
  }
  // This object first, then its children depth-first. Inactive objects are skipped
  // unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    VisitHierarchy(includeInactive, [&](GameObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    VisitHierarchy(includeInactive, [&](GameObject& o) {
      o.GetComponents(out);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  const ComponentList& components() const { return components_; }

  bool destroyed() const { return !life_->alive; }
  // Destroyed, or on its way out (its OnDisable/OnDestroy are running).
  bool beingDestroyed() const { return freed_ || destroyed(); }
  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

  // Walks this object and its descendants in hierarchy order; the visitor returns
  // false to stop.
  template <class F>
  bool VisitHierarchy(bool includeInactive, F&& visit) {
    if (!includeInactive && !active_) return true;
    if (!visit(*this)) return false;
    for (Transform* child : transform_.children())
      if (!child->gameObject().VisitHierarchy(includeInactive, visit)) return false;
    return true;
  }

 private:
  friend class Device;
  friend class Transform;
  void AdoptComponent(std::unique_ptr<Component> component, std::uint8_t frameCallbacks);
  // Delivers OnEnable/OnDisable to this object and its descendants after an
  // activation change.
  void RefreshHierarchy();

  Device& device_;
  std::uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool persistent_ = false;  // survives scene loads
  bool freed_ = false;       // removed from the device at the end of the frame
  std::size_t slot_ = 0;     // its place in the device's list of objects
  Transform transform_;
  ComponentList components_;
  std::shared_ptr<Lifetime> life_ = std::allocate_shared<Lifetime>(PoolAllocator<Lifetime>());
};

}  // namespace vq
