#include "platform/runtime/Routine.hpp"

#include <cstdio>
#include <exception>

#include "platform/runtime/Device.hpp"

namespace vq {

void Routine::promise_type::unhandled_exception() noexcept {
  // The game does not use exceptions; one escaping a routine is a programming error.
  std::fputs("velquor: exception escaped a timed routine\n", stderr);
  std::terminate();
}

void Routine::await_suspend(Handle awaiting) noexcept {
  Handle child = release();
  awaiting.promise().wait = WaitKind::Child;
  awaiting.promise().child = child;
  child.promise().parent = awaiting;
  // The scheduler sees the child as the innermost routine and starts it at once.
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = WaitKind::NextFrame;
  h.promise().frame = Device::Current().clock().frameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = WaitKind::GameSeconds;
  h.promise().until = Device::Current().clock().time() + static_cast<double>(seconds);
}

void WaitUnscaledSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = WaitKind::UnscaledSeconds;
  h.promise().until = Device::Current().clock().unscaledTime() + static_cast<double>(seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  h.promise().wait = WaitKind::Condition;
  h.promise().condition = std::move(condition);
}

}  // namespace vq
