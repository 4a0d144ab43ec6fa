#include "platform/runtime/Device.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vq {

namespace {
thread_local Device* gCurrent = nullptr;
}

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
    GameObject& o = *objects_[i];
    if (!o.beingDestroyed() && !o.transform().parent()) DestroyTree(o);
  }
  needsPurge_ = true;
  Purge();
  systems_.clear();
  while (!serviceOrder_.empty()) {
    auto* raw = serviceOrder_.back().get();
    for (auto it = services_.begin(); it != services_.end(); ++it)
      if (it->second == raw) {
        services_.erase(it);
        break;
      }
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
  std::vector<Component*> queue;
  queue.swap(buildQueue_);
  for (Component* c : queue) c->inBuild_ = false;
  ++callbackDepth_;
  for (Component* c : queue)
    if (!c->destroyed()) WakeComponent(*c);
  --callbackDepth_;
}

void Device::RegisterComponent(Component& component) {
  components_.push_back(&component);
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
  std::vector<Component*> waiting;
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
  needsPurge_ = true;
  --callbackDepth_;
}

void Device::DestroyTree(GameObject& root) {
  std::vector<GameObject*> tree;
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
    for (auto& c : o->components_) c->life_->alive = false;
    o->life_->alive = false;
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
    if (!o->destroyed()) out.push_back(o.get());
  return out;
}

std::size_t Device::objectCount() const {
  std::size_t n = 0;
  for (const auto& o : objects_) n += o->destroyed() ? 0 : 1;
  return n;
}

GameObject* Device::FindObject(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->name() == name) return o.get();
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
  // it at once).
  auto runs = [](const Component* c) { return c->started_ && c->activeNotified_ && !c->destroyed(); };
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
      const std::size_t count = components_.size();
      for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (runs(c)) c->FixedUpdate();
      }
    }
    const float step = clock_.fixedDeltaTime();
    systemStage([step](DeviceSystem& system) { system.FixedStep(step); });
    clock_.SetInFixedStep(false);
  }

  {
    SectionTimer timer(sections_, FrameSection::Behaviours);
    RunPendingStarts();
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = components_[i];
      if (runs(c)) c->Update();
    }
  }
  const float delta = clock_.deltaTime();
  systemStage([delta](DeviceSystem& system) { system.Update(delta); });

  {
    SectionTimer timer(sections_, FrameSection::Behaviours);
    ProcessDelayedDestroys();
    routines_.Tick();
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = components_[i];
      if (runs(c)) c->LateUpdate();
    }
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
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->awoken_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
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
      if (!o->beingDestroyed() && !o->transform().parent() && !o->persistent_) roots.push_back(o.get());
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
  auto deadComponent = [](Component* c) { return c->destroyed(); };
  components_.erase(std::remove_if(components_.begin(), components_.end(), deadComponent), components_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), deadComponent), pendingStart_.end());
  buildQueue_.erase(std::remove_if(buildQueue_.begin(), buildQueue_.end(), deadComponent), buildQueue_.end());
  for (auto& o : objects_) {
    if (o->destroyed()) continue;
    auto& list = o->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return c->destroyed(); }), list.end());
  }
  // Children of a destroyed object go with it; a live one still under a dead parent
  // (it cannot normally happen) is set loose rather than left pointing at freed memory.
  for (auto& o : objects_) {
    if (o->destroyed()) continue;
    Transform* parent = o->transform().parent_;
    if (parent && parent->gameObject().destroyed()) {
      auto& siblings = parent->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform()), siblings.end());
      o->transform().parent_ = nullptr;
    }
  }
  std::vector<std::unique_ptr<GameObject>> dead;
  auto split = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyed(); });
  for (auto it = split; it != objects_.end(); ++it) dead.push_back(std::move(*it));
  objects_.erase(split, objects_.end());
  dead.clear();
}

}  // namespace vq
