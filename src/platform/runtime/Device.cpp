#include "platform/runtime/Device.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vq {

namespace {
thread_local Device* gCurrent = nullptr;
std::atomic<std::size_t> gServiceIds{0};
}  // namespace

std::size_t Device::NextServiceId() { return gServiceIds.fetch_add(1); }

Device& Device::Current() {
  if (!gCurrent) {
    std::fputs("velquor: no current device (run inside Device::Step or a Device::Scope)\n", stderr);
    std::abort();
  }
  return *gCurrent;
}

Device* Device::CurrentOrNull() { return gCurrent; }

Device::Scope::Scope(Device& device) : previous_(gCurrent) { gCurrent = &device; }
Device::Scope::~Scope() { gCurrent = previous_; }

Device::Device(std::string name, std::uint32_t seed)
    : name_(std::move(name)), log_(name_), random_(seed), scenes_(*this), routines_(clock_) {}

Device::~Device() {
  Scope scope(*this);
  // OnDestroy may make new objects: walk by index so they are reached too.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o && !o->beingDestroyed() && !o->transform().parent()) DestroyTree(*o);
  }
  needsPurge_ = true;
  Purge();
  systems_.clear();
  // In reverse order of making; a service being destroyed is no longer found.
  while (!serviceOrder_.empty()) {
    serviceSlots_[serviceOrder_.back()->id] = nullptr;
    serviceOrder_.pop_back();
  }
}

void Device::AddSystem(DeviceSystem& system) {
  if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void Device::RemoveSystem(DeviceSystem& system) {
  // Inside a frame the slot is only emptied, so the stage being run keeps its place;
  // the list is compacted at the end of the frame.
  if (inFrame_) {
    std::replace(systems_.begin(), systems_.end(), &system, static_cast<DeviceSystem*>(nullptr));
    return;
  }
  systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

GameObject& Device::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), nextObjectId_++));
  GameObject& object = *objects_.back();
  object.slot_ = objects_.size() - 1;
  if (parent && parent->beingDestroyed())
    log_.Warning("\"{}\" was made under \"{}\", which is being destroyed; it stands on its own", object.name(),
                 parent->name());
  else if (parent)
    object.transform().SetParent(&parent->transform(), false);
  return object;
}

GameObject* Device::Instantiate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                                GameObject* parent) {
  const TemplateFactory* factory = templates_.Find(templateName);
  if (!factory) {
    log_.Error("Unknown object template \"{}\"", templateName);
    return nullptr;
  }
  Scope scope(*this);
  BeginBuild();
  GameObject& root = CreateObject(std::string(templateName), parent);
  (*factory)(root);
  root.transform().SetPositionAndRotation(position, rotation);
  EndBuild();
  return root.destroyed() ? nullptr : &root;
}

void Device::BeginBuild() { ++buildDepth_; }

void Device::EndBuild() {
  if (buildDepth_ == 0) return;
  if (--buildDepth_ > 0) return;
  ComponentQueue queue;
  queue.swap(buildQueue_);
  for (Component* c : queue) c->inBuild_ = false;
  ++callbackDepth_;
  for (Component* c : queue)
    if (!c->destroyed()) WakeComponent(*c);
  --callbackDepth_;
}

void Device::List(Component& c) {
  auto add = [&](std::size_t list, std::uint8_t callback = 0) {
    c.listed_[list] = static_cast<std::uint32_t>(lists_[list].items.size());
    lists_[list].items.push_back(&c);
    lists_[list].resting.push_back(c.resting_ & callback ? 1 : 0);
  };
  add(kAllComponents);
  if (c.frameCallbacks_ & Component::kFixedUpdate) add(kFixedUpdaters, Component::kFixedUpdate);
  if (c.frameCallbacks_ & Component::kUpdate) add(kUpdaters, Component::kUpdate);
  if (c.frameCallbacks_ & Component::kLateUpdate) add(kLateUpdaters, Component::kLateUpdate);
}

void Device::Rest(Component& c) {
  auto mark = [&](std::size_t list, std::uint8_t callback) {
    if (c.listed_[list] != Component::kNotListed) lists_[list].resting[c.listed_[list]] = c.resting_ & callback ? 1 : 0;
  };
  mark(kFixedUpdaters, Component::kFixedUpdate);
  mark(kUpdaters, Component::kUpdate);
  mark(kLateUpdaters, Component::kLateUpdate);
}

void Device::Unlist(Component& c) {
  for (std::size_t list = 0; list < 4; ++list) {
    if (c.listed_[list] == Component::kNotListed) continue;
    lists_[list].items[c.listed_[list]] = nullptr;
    lists_[list].resting[c.listed_[list]] = 0;
    ++lists_[list].holes;
    c.listed_[list] = Component::kNotListed;
  }
}

void Device::RegisterComponent(Component& component) {
  List(component);
  if (buildDepth_ > 0) {
    component.inBuild_ = true;
    buildQueue_.push_back(&component);
  } else {
    WakeComponent(component);
  }
}

void Device::WakeComponent(Component& c) {
  if (c.destroyed() || c.gameObject().beingDestroyed()) return;
  if (!c.awoken_) {
    if (!c.gameObject().activeInHierarchy()) return;  // wakes when first activated
    c.awoken_ = true;
    Scope scope(*this);
    c.Awake();
    if (c.destroyed()) return;
  }
  c.RefreshActive();
}

void Device::RunPendingStarts() {
  // Start may create components that also start this frame, so walk by index.
  ComponentQueue waiting;
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->destroyed() || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      waiting.push_back(c);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  for (Component* c : waiting) c->queuedForStart_ = false;
  pendingStart_.clear();
  for (Component* c : waiting)
    if (!c->destroyed()) c->RefreshActive();
}

void Device::Destroy(GameObject& object) {
  if (object.destroyed() || object.freed_) return;
  Scope scope(*this);
  DestroyTree(object);
}

void Device::Destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds <= 0.0f) {
    Destroy(object);
    return;
  }
  delayedDestroys_.push_back(DelayedDestroy{Ref<GameObject>(&object), clock_.time() + delaySeconds});
}

void Device::Destroy(Component& component) {
  if (component.destroyed() || component.destroying_) return;
  Scope scope(*this);
  ++callbackDepth_;
  component.destroying_ = true;  // a destroy from its own callbacks does not repeat them
  if (component.activeNotified_) {
    component.activeNotified_ = false;
    component.OnDisable();
  }
  if (component.awoken_) component.OnDestroy();
  component.life_->alive = false;
  // Cleared again in case its own OnDisable or OnDestroy enabled it: the frame's
  // loops read this flag alone to skip the dead.
  component.activeNotified_ = false;
  deadComponents_.push_back(&component);
  needsPurge_ = true;
  --callbackDepth_;
}

void Device::DestroyTree(GameObject& root) {
  std::vector<GameObject*, PoolAllocator<GameObject*>> tree;
  root.VisitHierarchy(true, [&](GameObject& o) {
    if (!o.freed_) tree.push_back(&o);
    return true;
  });
  for (GameObject* o : tree) o->freed_ = true;  // guards re-entrant destroys
  ++callbackDepth_;
  // Callbacks may add components to these objects: walk by index, and never wake
  // what is added (WakeComponent skips dying objects).
  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed() || !c->activeNotified_) continue;
      c->activeNotified_ = false;
      c->OnDisable();
    }
  }
  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed() || c->destroying_) continue;
      c->destroying_ = true;
      if (c->awoken_) c->OnDestroy();
    }
  }
  for (GameObject* o : tree) {
    for (auto& c : o->components_) {
      c->life_->alive = false;
      c->activeNotified_ = false;  // as in Destroy(Component)
    }
    o->life_->alive = false;
    deadObjects_.push_back(o);
  }
  --callbackDepth_;
  if (root.transform().parent_) {
    auto& siblings = root.transform().parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()), siblings.end());
    root.transform().parent_ = nullptr;
  }
  needsPurge_ = true;
}

void Device::DontDestroyOnLoad(GameObject& object) {
  Transform& root = object.transform().root();
  root.gameObject().persistent_ = true;
}

std::vector<GameObject*> Device::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_)
    if (o && !o->destroyed()) out.push_back(o.get());
  return out;
}

std::size_t Device::objectCount() const {
  std::size_t n = 0;
  for (const auto& o : objects_) n += o && !o->destroyed() ? 1 : 0;
  return n;
}

GameObject* Device::FindObject(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->destroyed() && o->name() == name) return o.get();
  return nullptr;
}

void Device::ProcessDelayedDestroys() {
  if (delayedDestroys_.empty()) return;
  std::vector<DelayedDestroy> due;
  auto it = std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                  [&](const DelayedDestroy& d) { return clock_.time() + 1e-5 < d.when && d.object; });
  due.assign(it, delayedDestroys_.end());
  delayedDestroys_.erase(it, delayedDestroys_.end());
  for (auto& d : due)
    if (GameObject* o = d.object.get()) Destroy(*o);
}

void Device::Step(float unscaledDelta) {
  Scope scope(*this);
  inFrame_ = true;
  clock_.BeginFrame(unscaledDelta);
  // A started component takes part while it is active and enabled; its OnEnable flag
  // says so without walking up its object's parents (every change of either refreshes
  // it at once), and is cleared when it dies, so the loops never read its lifetime
  // block (a second cache miss per component).
  auto runs = [](const Component* c) { return c->started_ && c->activeNotified_; };
  // One frame callback of every listed component that runs and does not rest it. A
  // callback may add components (the list may move): it is read afresh each time.
  auto runList = [this, runs](std::size_t list, void (Component::*callback)()) {
    const std::size_t count = lists_[list].items.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (lists_[list].resting[i]) continue;
      Component* c = lists_[list].items[i];
      if (c && runs(c)) (c->*callback)();
    }
  };
  // Each system's stage is timed under the system's own section.
  auto systemStage = [this](auto&& stage) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
      if (DeviceSystem* system = systems_[i]) {
        SectionTimer timer(sections_, sections_ ? system->frameSection() : FrameSection::Other);
        stage(*system);
      }
  };

  systemStage([](DeviceSystem& s) { s.BeginFrame(); });
  {
    SectionTimer timer(sections_, FrameSection::Behaviours);
    RunPendingStarts();
  }

  const int fixedSteps = clock_.TakeFixedSteps();
  for (int s = 0; s < fixedSteps; ++s) {
    clock_.SetInFixedStep(true);
    {
      SectionTimer timer(sections_, FrameSection::Behaviours);
      runList(kFixedUpdaters, &Component::FixedUpdate);
    }
    const float step = clock_.fixedDeltaTime();
    systemStage([step](DeviceSystem& system) { system.FixedStep(step); });
    clock_.SetInFixedStep(false);
  }

  {
    SectionTimer timer(sections_, FrameSection::Behaviours);
    RunPendingStarts();
    runList(kUpdaters, &Component::Update);
  }
  const float delta = clock_.deltaTime();
  systemStage([delta](DeviceSystem& system) { system.Update(delta); });

  {
    SectionTimer timer(sections_, FrameSection::Behaviours);
    ProcessDelayedDestroys();
    routines_.Tick();
    runList(kLateUpdaters, &Component::LateUpdate);
  }
  systemStage([](DeviceSystem& s) { s.EndFrame(); });

  SectionTimer timer(sections_, FrameSection::Other);
  inFrame_ = false;
  systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
  Purge();
  scenes_.ProcessPending();
  Purge();
}

void Device::SetApplicationPaused(bool paused) {
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  Scope scope(*this);
  CallbackScope callbacks(*this);
  const std::size_t count = lists_[kAllComponents].items.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = lists_[kAllComponents].items[i];
    if (c && c->awoken_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void Device::UnloadSceneObjects() {
  ++callbackDepth_;
  for (std::size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i]) systems_[i]->SceneUnloading();
  // OnDestroy may spawn new scene objects (an explosion on death): go round again
  // until the scene is empty, a few times at most.
  for (int round = 0; round < 8; ++round) {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
      if (o && !o->beingDestroyed() && !o->transform().parent() && !o->persistent_) roots.push_back(o.get());
    if (roots.empty()) break;
    for (GameObject* o : roots) Destroy(*o);
  }
  // Timers of objects that live on (persistent ones) keep running.
  delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                        [](const DelayedDestroy& d) { return !d.object; }),
                         delayedDestroys_.end());
  --callbackDepth_;
  needsPurge_ = true;
  Purge();
}

void Device::Purge() {
  if (!needsPurge_) return;
  needsPurge_ = false;
  routines_.Collect();
  // Only what died is touched: out of the lists first (nothing is freed yet), then a
  // component that died alone leaves its living object, then the dead objects go with
  // every component they hold.
  for (Component* c : deadComponents_) Unlist(*c);
  for (GameObject* o : deadObjects_)
    for (auto& c : o->components_) Unlist(*c);
  auto deadComponent = [](Component* c) { return c->destroyed(); };
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), deadComponent), pendingStart_.end());
  buildQueue_.erase(std::remove_if(buildQueue_.begin(), buildQueue_.end(), deadComponent), buildQueue_.end());
  livingOwners_.clear();
  for (Component* c : deadComponents_)
    if (GameObject& owner = c->gameObject(); !owner.destroyed()) livingOwners_.push_back(&owner);
  std::sort(livingOwners_.begin(), livingOwners_.end());
  livingOwners_.erase(std::unique(livingOwners_.begin(), livingOwners_.end()), livingOwners_.end());
  for (GameObject* owner : livingOwners_) {
    auto& list = owner->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return c->destroyed(); }), list.end());
  }
  deadComponents_.clear();
  // Children of a destroyed object go with it; a live one still under a dead parent
  // (it cannot normally happen) is set loose rather than left pointing at freed memory.
  for (GameObject* o : deadObjects_)
    for (Transform* child : o->transform().children_)
      if (!child->gameObject().destroyed()) child->parent_ = nullptr;
  // Freed last: a dead object's destructor may be the last holder of what another uses.
  dying_.clear();
  for (GameObject* o : deadObjects_) {
    dying_.push_back(std::move(objects_[o->slot_]));
    ++objectHoles_;
  }
  deadObjects_.clear();
  dying_.clear();
  Pack();
}

void Device::Pack() {
  // A list is packed once at least half of it is holes, so packing costs a constant
  // share of each removal.
  auto due = [](std::size_t holes, std::size_t size) { return holes >= 64 && holes * 2 >= size; };
  for (std::size_t list = 0; list < 4; ++list) {
    ComponentList& l = lists_[list];
    if (!due(l.holes, l.items.size())) continue;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      Component* c = l.items[i];
      if (!c) continue;
      c->listed_[list] = static_cast<std::uint32_t>(kept);
      l.resting[kept] = l.resting[i];
      l.items[kept++] = c;
    }
    l.items.resize(kept);
    l.resting.resize(kept);
    l.holes = 0;
  }
  if (!due(objectHoles_, objects_.size())) return;
  std::size_t kept = 0;
  for (auto& o : objects_) {
    if (!o) continue;
    o->slot_ = kept;
    if (&objects_[kept] != &o) objects_[kept] = std::move(o);
    ++kept;
  }
  objects_.resize(kept);
  objectHoles_ = 0;
}

}  // namespace vq
