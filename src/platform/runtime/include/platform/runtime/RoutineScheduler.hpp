#pragma once
// Runs a device's timed routines and its delayed and repeating calls.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Ref.hpp"
#include "platform/runtime/Routine.hpp"

namespace vq {

class Clock;
class Component;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait; it then resumes from Tick().
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);

  void Invoke(Component& owner, std::function<void()> fn, float delay, float interval, bool repeating);
  void CancelInvokes(const Component& owner);

  // Resumes every routine whose wait is over and fires due calls.
  void Tick();
  // Destroys the frames of routines whose owner is gone.
  void Collect();
  std::size_t activeCount() const { return routines_.size(); }

 private:
  struct Entry {
    std::uint64_t id;
    const Component* owner;
    std::shared_ptr<const Lifetime> ownerLife;
    Routine::Handle handle;
    bool stopped = false;
    bool running = false;
  };
  struct Call {
    const Component* owner;
    std::shared_ptr<const Lifetime> ownerLife;
    std::function<void()> fn;
    double next;
    float interval;
    bool repeating;
    bool cancelled = false;
  };

  bool Ready(Routine::Handle innermost) const;
  // Resumes the routine chain from `handle` (its outermost frame); returns true when
  // the whole routine ended.
  bool Advance(Routine::Handle& handle);
  bool OwnerCanRun(const std::shared_ptr<const Lifetime>& life, const Component* owner) const;

  Clock& clock_;
  std::vector<Entry> routines_;
  std::vector<Call> calls_;
  std::uint64_t nextId_ = 1;
};

}  // namespace vq
