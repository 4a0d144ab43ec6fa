#include "platform/runtime/RoutineScheduler.hpp"

#include <algorithm>

#include "platform/runtime/Clock.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"

namespace vq {

namespace {
// Waits measured in seconds end when the clock is within this of the target, so a
// 0.5 s wait at 60 frames per second ends on frame 30 despite float rounding.
constexpr double kTimeTolerance = 1e-5;
// Bounds the work one routine can do in one frame (chains of finished children).
constexpr int kMaxResumesPerTick = 32;

void DestroyChain(Routine::Handle h) {
  if (!h) return;
  Routine::Handle child = h.promise().child;
  h.promise().child = {};
  DestroyChain(child);
  h.destroy();
}

Routine::Handle Innermost(Routine::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : routines_) DestroyChain(e.handle);
}

bool RoutineScheduler::OwnerCanRun(const std::shared_ptr<const Lifetime>& life, const Component* owner) const {
  return life && life->alive && owner->gameObject().activeInHierarchy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  if (!OwnerCanRun(owner.lifetime(), &owner)) return {};  // inactive objects start nothing
  const std::uint64_t id = nextId_++;
  routines_.push_back(Entry{id, &owner, owner.lifetime(), routine.release()});
  // Advance may start further routines and grow the list, so work on a copy of the handle.
  Routine::Handle handle = routines_.back().handle;
  const bool ended = Advance(handle);
  for (auto& e : routines_) {
    if (e.id == id) {
      e.handle = handle;
      e.stopped = e.stopped || ended;
      break;
    }
  }
  return ended ? RoutineHandle{} : RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& e : routines_)
    if (e.id == handle.id) e.stopped = true;
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : routines_)
    if (e.owner == &owner) e.stopped = true;
}

bool RoutineScheduler::Ready(Routine::Handle h) const {
  auto& p = h.promise();
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::NextFrame:
      return clock_.frameCount() > p.frame;
    case WaitKind::GameSeconds:
      return clock_.time() + kTimeTolerance >= p.until;
    case WaitKind::UnscaledSeconds:
      return clock_.unscaledTime() + kTimeTolerance >= p.until;
    case WaitKind::Condition:
      return !p.condition || p.condition();
    case WaitKind::Child:
      return false;
  }
  return false;
}

bool RoutineScheduler::Advance(Routine::Handle& handle) {
  for (int i = 0; i < kMaxResumesPerTick; ++i) {
    Routine::Handle inner = Innermost(handle);
    if (inner.done()) {
      if (inner == handle) return true;
      Routine::Handle parent = inner.promise().parent;
      inner.destroy();
      parent.promise().child = {};
      parent.promise().wait = WaitKind::None;
      continue;
    }
    if (!Ready(inner)) return false;
    inner.promise().wait = WaitKind::None;
    inner.promise().condition = nullptr;
    inner.resume();
    // A routine that awaited a child has it as its new innermost; run it at once.
    if (!inner.done() && !inner.promise().child) return false;
  }
  return false;
}

void RoutineScheduler::Invoke(Component& owner, std::function<void()> fn, float delay, float interval, bool repeating) {
  calls_.push_back(Call{&owner, owner.lifetime(), std::move(fn), clock_.time() + static_cast<double>(delay),
                        std::max(interval, 0.001f), repeating});
}

void RoutineScheduler::CancelInvokes(const Component& owner) {
  for (auto& c : calls_)
    if (c.owner == &owner) c.cancelled = true;
}

void RoutineScheduler::Tick() {
  // Routines started during this pass ran their first part already; resume only
  // those that existed when the pass began.
  const std::size_t routineCount = routines_.size();
  for (std::size_t i = 0; i < routineCount; ++i) {
    if (routines_[i].stopped) continue;
    if (!OwnerCanRun(routines_[i].ownerLife, routines_[i].owner)) {
      routines_[i].stopped = true;
      continue;
    }
    // The list may grow while the routine runs: work on a copy of the handle (not of
    // the whole entry, whose shared lifetime would be counted up and down each time).
    Routine::Handle handle = routines_[i].handle;
    const bool ended = Advance(handle);
    routines_[i].handle = handle;
    routines_[i].stopped = routines_[i].stopped || ended;
  }

  const std::size_t callCount = calls_.size();
  for (std::size_t i = 0; i < callCount; ++i) {
    if (calls_[i].cancelled) continue;
    if (!calls_[i].ownerLife || !calls_[i].ownerLife->alive) {
      calls_[i].cancelled = true;
      continue;
    }
    if (clock_.time() + kTimeTolerance < calls_[i].next) continue;
    std::function<void()> fn = calls_[i].fn;  // the call may add calls
    if (calls_[i].repeating) {
      calls_[i].next += calls_[i].interval;
    } else {
      calls_[i].cancelled = true;
    }
    fn();
  }
  Collect();
}

void RoutineScheduler::Collect() {
  for (auto& e : routines_) {
    if (!e.stopped && !(e.ownerLife && e.ownerLife->alive)) e.stopped = true;
    if (e.stopped && e.handle) {
      DestroyChain(e.handle);
      e.handle = {};
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return e.stopped; }),
                  routines_.end());
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [](const Call& c) { return c.cancelled || !(c.ownerLife && c.ownerLife->alive); }),
               calls_.end());
}

}  // namespace vq
