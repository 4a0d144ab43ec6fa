#pragma once
// Checked references: a handle to an object or component that reads as absent once
// its target is destroyed. Nothing holds a raw pointer across frames to something it
// does not own; it holds a Ref.
#include <cassert>
#include <cstddef>
#include <memory>

namespace vq {

// Shared between a target and every Ref to it; cleared when the target is destroyed.
struct Lifetime {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U>
  Ref(const Ref<U>& other) : life_(other.lifetime()), target_(other.raw()) {}

  void reset(T* target = nullptr) {
    if (target) {
      life_ = target->lifetime();
      target_ = target;
    } else {
      life_.reset();
      target_ = nullptr;
    }
  }

  // The target, or nullptr once it is destroyed (or when never set).
  T* get() const { return life_ && life_->alive ? target_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* t = get();
    assert(t && "call through an absent reference: check it first");
    return t;
  }
  T& operator*() const { return *operator->(); }

  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

  const std::shared_ptr<const Lifetime>& lifetime() const { return life_; }
  T* raw() const { return target_; }

 private:
  std::shared_ptr<const Lifetime> life_;
  T* target_ = nullptr;
};

}  // namespace vq
