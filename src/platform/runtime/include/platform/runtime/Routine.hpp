#pragma once
// Timed routines as C++20 coroutines. A routine is a function returning Routine that
// co_awaits one of the waits below; the device's scheduler resumes it once per frame
// after the per-frame updates, when its wait is over.
//
//   vq::Routine Blink(Light& light) {
//     for (;;) { light.Toggle(); co_await vq::WaitSeconds{0.5f}; }
//   }
//   StartRoutine(Blink(light));
//
// A routine may also co_await another Routine, which then runs to its end first.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/runtime/MemoryPool.hpp"

namespace vq {

enum class WaitKind { None, NextFrame, GameSeconds, UnscaledSeconds, Condition, Child };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::uint64_t frame = 0;
    std::function<bool()> condition;
    std::coroutine_handle<promise_type> child;
    std::coroutine_handle<promise_type> parent;

    // Frames come and go with every routine (a bullet's end, an enemy's life).
    static void* operator new(std::size_t bytes) { return PoolAllocate(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept { PoolFree(frame, bytes); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle_; }
  void await_suspend(Handle awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// Resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume once `seconds` of game time (scaled) have passed.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume once `seconds` of unscaled time have passed (runs through a pause).
struct WaitUnscaledSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume on the first frame (checked once per frame) on which `condition` is true.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Identifies one started routine; 0 is none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace vq
