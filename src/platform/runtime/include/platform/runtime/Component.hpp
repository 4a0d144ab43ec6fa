#pragma once
// A behaviour attached to a scene object, with the engine's lifecycle:
//   Awake (creation) -> OnEnable -> Start (first frame, before the first Update)
//   -> FixedUpdate / Update / LateUpdate every frame -> OnDisable -> OnDestroy.
// Physics contact and trigger callbacks and timed routines hang off the same class.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/runtime/MemoryPool.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Routine.hpp"

namespace vq {

class Device;
class GameObject;
class Transform;
struct Collision;  // platform/physics
class Collider;    // platform/physics

class Component {
 public:
  VQ_POOLED_ALLOCATION
  // The per-frame callbacks a class overrides; the device's frame visits only the
  // components whose classes override each one.
  enum FrameCallback : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  template <class T>
  static constexpr std::uint8_t FrameCallbacksOf();

  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  // Kept beside the owner: most frame code reaches its device or its transform and
  // nothing else of the object, so neither costs a visit to the object.
  Transform& transform() const { return *transform_; }
  Device& device() const { return *device_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return !life_->alive; }
  bool started() const { return started_; }

  // Timed routines owned by this component; they end with its object (and stop when
  // the object is deactivated).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  // Calls `fn` once after `delaySeconds` of game time.
  void Invoke(std::function<void()> fn, float delaySeconds);
  // Calls `fn` after `delaySeconds`, then every `intervalSeconds` of game time.
  void InvokeRepeating(std::function<void()> fn, float delaySeconds, float intervalSeconds);
  void CancelInvoke();

  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

  // Lifecycle, called by the device.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  // The application went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Physics callbacks, delivered after each physics step.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

 protected:
  // A component whose frame callback has nothing to do until something outside that
  // callback changes may rest it: the frame then passes over the component without
  // touching its memory, until it is woken with `resting` false. Only for a callback
  // that would return at once; the order of the callbacks that run is unchanged.
  void RestFrameCallback(FrameCallback callback, bool resting);
  bool resting(FrameCallback callback) const { return (resting_ & callback) != 0; }

 private:
  friend class GameObject;
  friend class Device;
  void Attach(GameObject& owner);
  // Brings the enable state in line with isActiveAndEnabled(), calling OnEnable or
  // OnDisable on a change.
  void RefreshActive();

  GameObject* owner_ = nullptr;
  Device* device_ = nullptr;
  Transform* transform_ = nullptr;
  std::shared_ptr<Lifetime> life_ = std::allocate_shared<Lifetime>(PoolAllocator<Lifetime>());
  // Places in the device's lists (every component, and one list per frame callback);
  // kNotListed where it is not in one.
  static constexpr std::uint32_t kNotListed = 0xFFFFFFFFu;
  std::uint32_t listed_[4] = {kNotListed, kNotListed, kNotListed, kNotListed};
  std::uint8_t frameCallbacks_ = kFixedUpdate | kUpdate | kLateUpdate;
  std::uint8_t resting_ = 0;  // frame callbacks it rests (see RestFrameCallback)
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool activeNotified_ = false;  // OnEnable delivered and not yet undone by OnDisable
  bool queuedForStart_ = false;
  bool inBuild_ = false;     // made by a build that has not ended yet
  bool destroying_ = false;  // OnDestroy has been (or is being) called
};

// A class overrides a callback when its member differs from the base's; one whose
// callback cannot be named from outside (not public) counts as overriding it.
template <class T>
constexpr std::uint8_t Component::FrameCallbacksOf() {
  std::uint8_t callbacks = 0;
  if constexpr (requires { &T::FixedUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) callbacks |= kFixedUpdate;
  } else {
    callbacks |= kFixedUpdate;
  }
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) callbacks |= kUpdate;
  } else {
    callbacks |= kUpdate;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) callbacks |= kLateUpdate;
  } else {
    callbacks |= kLateUpdate;
  }
  return callbacks;
}

}  // namespace vq
