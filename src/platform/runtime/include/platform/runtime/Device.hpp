#pragma once
// One running copy of the game: its objects and scenes, clock, log, random source,
// routines and every per-device service (physics world, network endpoint, store...).
// Several devices can live in one process (a host and its clients in a test); code
// that runs inside a device's frame reaches it through Device::Current().
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/Clock.hpp"
#include "platform/runtime/DeviceSystem.hpp"
#include "platform/runtime/FrameSections.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Log.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/RoutineScheduler.hpp"
#include "platform/runtime/Scenes.hpp"
#include "platform/runtime/Templates.hpp"

namespace vq {

class Device {
 public:
  explicit Device(std::string name = "device", std::uint32_t seed = 1);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The device whose code is running on this thread. Aborts when there is none.
  static Device& Current();
  static Device* CurrentOrNull();
  // Makes `device` current for a scope (tests use it to set up objects).
  class Scope {
   public:
    explicit Scope(Device& device);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Device* previous_;
  };

  const std::string& name() const { return name_; }
  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  Random& random() { return random_; }
  Scenes& scenes() { return scenes_; }
  Templates& templates() { return templates_; }
  RoutineScheduler& routines() { return routines_; }

  // Per-device singleton of type T, made on first use (from Device& when T takes one).
  // This is where class-wide values and `Instance` references live. A look-up is an
  // index into a table (every service type has a small number of its own), cheap
  // enough for every frame's code.
  template <class T>
  T& Get() {
    const std::size_t id = ServiceId<T>();
    if (id < serviceSlots_.size() && serviceSlots_[id]) return *static_cast<T*>(serviceSlots_[id]);
    auto holder = std::make_unique<ServiceHolder<T>>(*this, id);
    T& ref = holder->value;
    if (serviceSlots_.size() <= id) serviceSlots_.resize(id + 1, nullptr);
    serviceSlots_[id] = &ref;
    serviceOrder_.push_back(std::move(holder));
    return ref;
  }
  template <class T>
  T* Find() {
    const std::size_t id = ServiceId<T>();
    return id < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[id]) : nullptr;
  }

  void AddSystem(DeviceSystem& system);
  void RemoveSystem(DeviceSystem& system);

  // Objects.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds the named template at the pose; nullptr (with an error line) when unknown.
  GameObject* Instantiate(std::string_view templateName, const glm::vec3& position = glm::vec3(0.0f),
                          const glm::quat& rotation = glm::quat(1, 0, 0, 0), GameObject* parent = nullptr);
  // Destroys the object and its children: their references read absent at once and
  // OnDisable/OnDestroy run now; the memory goes at the end of the frame.
  void Destroy(GameObject& object);
  void Destroy(GameObject& object, float delaySeconds);
  void Destroy(Component& component);
  // Keeps a root object (and its children) across scene loads.
  void DontDestroyOnLoad(GameObject& object);

  // Live objects in creation order.
  std::vector<GameObject*> objects() const;
  GameObject* FindObject(std::string_view name) const;
  template <class T>
  T* FindComponent() const {
    for (const auto& o : objects_)
      if (o && !o->destroyed())
        if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> out;
    FindComponents(out);
    return out;
  }
  // Fills `out` (cleared first), so a per-frame caller can reuse its buffer.
  template <class T>
  void FindComponents(std::vector<T*>& out) const {
    out.clear();
    for (const auto& o : objects_)
      if (o && !o->destroyed()) o->GetComponents(out);
  }
  // Calls `visit(T&)` for each live component of type T in creation order of their
  // objects, until it returns false. Allocates nothing (per-frame lookups use it).
  template <class T, class F>
  void VisitComponents(F&& visit) const {
    for (const auto& o : objects_) {
      if (!o || o->destroyed()) continue;
      for (const auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed())
          if (!visit(*t)) return;
    }
  }
  std::size_t objectCount() const;

  // Runs one frame of `unscaledDelta` seconds (see docs/architecture.md for the order).
  void Step(float unscaledDelta);
  // Adds each frame's time per section to `into` (null stops measuring). The caller
  // keeps `into` alive while it is set.
  void MeasureSections(FrameSectionTimes* into) { sections_ = into; }
  // True while any game code may be on the stack: inside a frame, a build, a scene
  // load, destroy callbacks, or a CallbackScope (window events). Scene loads wait
  // for the end of the next frame then.
  bool busy() const { return inFrame_ || buildDepth_ > 0 || callbackDepth_ > 0; }
  // Marks a stretch where outside events reach game code (pointer events, focus).
  class CallbackScope {
   public:
    explicit CallbackScope(Device& device) : device_(device) { ++device_.callbackDepth_; }
    ~CallbackScope() { --device_.callbackDepth_; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

   private:
    Device& device_;
  };

  // The window reports focus loss and return as the application going to the
  // background and coming back; every active component hears of each change.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }

  // Building mode: objects and components made while building wake up together when
  // the outermost build ends (templates and scene builders use it).
  void BeginBuild();
  void EndBuild();

 private:
  friend class GameObject;
  friend class Component;
  friend class Scenes;

  // Each service type's number, the same on every device, handed out on first use.
  static std::size_t NextServiceId();
  template <class T>
  static std::size_t ServiceId() {
    static const std::size_t id = NextServiceId();
    return id;
  }
  struct ServiceBase {
    explicit ServiceBase(std::size_t slot) : id(slot) {}
    virtual ~ServiceBase() = default;
    std::size_t id;
  };
  template <class T>
  struct ServiceHolder final : ServiceBase {
    ServiceHolder(Device& d, std::size_t slot) : ServiceBase(slot), value(Make(d)) {}
    static T Make(Device& d) {
      if constexpr (std::is_constructible_v<T, Device&>)
        return T(d);
      else {
        (void)d;
        return T();
      }
    }
    T value;
  };

  void RegisterComponent(Component& component);
  void List(Component& component);
  void Unlist(Component& component);
  void Rest(Component& component);  // copies its resting callbacks into the lists
  void WakeComponent(Component& component);
  void RunPendingStarts();
  void DestroyTree(GameObject& object);
  void ProcessDelayedDestroys();
  void Purge();
  void Pack();
  void UnloadSceneObjects();

  std::string name_;
  Log log_;
  Clock clock_;
  Random random_;
  Scenes scenes_;
  Templates templates_;
  RoutineScheduler routines_;

  // Objects in creation order. A freed object leaves a null behind, so freeing
  // touches only the dead; the list is packed at the end of a frame once it is at least
  // half holes.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::size_t objectHoles_ = 0;
  // Components in creation order, the same way: every component, and for each frame
  // callback the components whose classes override it (the frame visits only those).
  // `resting` says, beside each, that it rests that callback: the frame reads these
  // flags in a row and touches only the components that run.
  struct ComponentList {
    std::vector<Component*> items;
    std::vector<std::uint8_t> resting;
    std::size_t holes = 0;
  };
  static constexpr std::size_t kAllComponents = 0, kFixedUpdaters = 1, kUpdaters = 2, kLateUpdaters = 3;
  ComponentList lists_[4];
  // What died since the last purge, freed there.
  std::vector<GameObject*> deadObjects_;
  std::vector<Component*> deadComponents_;
  std::vector<GameObject*> livingOwners_;           // kept for the purge
  std::vector<std::unique_ptr<GameObject>> dying_;  // kept for the purge
  using ComponentQueue = std::vector<Component*, PoolAllocator<Component*>>;
  std::vector<Component*> pendingStart_;
  ComponentQueue buildQueue_;
  // The components an activity change wakes, one list per nesting level (waking one
  // can change another object's activity); kept between changes so they allocate
  // nothing once warm.
  std::vector<std::vector<Component*>> refreshLists_;
  std::size_t refreshDepth_ = 0;
  int buildDepth_ = 0;
  int callbackDepth_ = 0;
  std::uint64_t nextObjectId_ = 1;
  bool inFrame_ = false;
  bool needsPurge_ = false;
  bool applicationPaused_ = false;
  struct DelayedDestroy {
    Ref<GameObject> object;
    double when;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<DeviceSystem*> systems_;
  FrameSectionTimes* sections_ = nullptr;

  std::vector<void*> serviceSlots_;  // by service number; null: not made (or gone)
  std::vector<std::unique_ptr<ServiceBase>> serviceOrder_;
};

// Class-wide `Instance` reference of T on the current device.
template <class T>
struct InstanceSlot {
  Ref<T> ref;
};
template <class T>
Ref<T>& ClassInstance() {
  return Device::Current().Get<InstanceSlot<T>>().ref;
}

// The one-per-run rule for objects that live across scene loads: the first copy
// claims `instance` and survives loads; a later copy destroys its object on creation.
// Returns true for the copy that stays.
template <class T>
bool KeepFirstAcrossLoads(T& self, Ref<T>& instance) {
  if (instance && instance.get() != &self) {
    self.device().Destroy(self.gameObject());
    return false;
  }
  instance = Ref<T>(&self);
  self.device().DontDestroyOnLoad(self.transform().root().gameObject());
  return true;
}

}  // namespace vq
