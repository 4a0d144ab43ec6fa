/*
 * Starts coroutines on a component, steps the device at a chosen frame rate and checks on which
 * frame each wait ends. The routines report through references to the test's own variables, which
 * must stay alive as long as a routine may still run. A table covers the timed waits under
 * different time scales; the other tests cover stopping, destroying the host, awaiting a child or
 * a condition, and delayed calls.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.hpp"

namespace {

// Routines are started on a component, and this one adds no behaviour of its own.
class Host : public vq::Component {};

vq::Routine WaitGame(float seconds, int& resumedFrame, vq::Device& dev) {
  co_await vq::WaitSeconds{seconds};
  resumedFrame = static_cast<int>(dev.clock().frameCount());
}
vq::Routine WaitUnscaled(float seconds, int& resumedFrame, vq::Device& dev) {
  co_await vq::WaitUnscaledSeconds{seconds};
  resumedFrame = static_cast<int>(dev.clock().frameCount());
}
// Counts before it waits, so the count is 1 as soon as the routine starts and then one more for
// each frame: 3 after two steps.
vq::Routine Counter(int& count) {
  for (;;) {
    ++count;
    co_await vq::NextFrame{};
  }
}

struct TimingCase {
  const char* name;
  bool unscaled;
  float seconds;
  float fps;
  float timeScale;
  // The -1 is also what the test's result variable starts with, so it stands when the routine
  // never resumes.
  int expectedFrame;  // frame on which the routine resumes; -1 = never within 600
};

class RoutineTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(RoutineTiming, ResumesOnTheExpectedFrame) {
  const TimingCase& c = GetParam();
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& host = dev.CreateObject("host").AddComponent<Host>();
  dev.clock().SetTimeScale(c.timeScale);
  int resumed = -1;
  // Only the chosen branch is evaluated, so just one routine is created.
  host.StartRoutine(c.unscaled ? WaitUnscaled(c.seconds, resumed, dev) : WaitGame(c.seconds, resumed, dev));
  for (int i = 0; i < 600 && resumed < 0; ++i) dev.Step(1.0f / c.fps);
  EXPECT_EQ(resumed, c.expectedFrame);
}

// Half a second at 60 frames a second is 30 frames. At time scale 0.5 a frame adds half as much
// game time, so it takes 60; at scale 0 none is added and the wait never ends, while the unscaled
// wait still needs 30. A wait of zero seconds still gives up one frame.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineTiming,
                         ::testing::Values(TimingCase{"half_second_at_60", false, 0.5f, 60, 1, 30},
                                           TimingCase{"one_second_at_50", false, 1.0f, 50, 1, 50},
                                           TimingCase{"zero_wait_next_frame", false, 0.0f, 60, 1, 1},
                                           TimingCase{"half_speed_doubles", false, 0.5f, 60, 0.5f, 60},
                                           TimingCase{"game_time_frozen_at_scale_0", false, 0.5f, 60, 0, -1},
                                           TimingCase{"unscaled_runs_at_scale_0", true, 0.5f, 60, 0, 30}),
                         [](const ::testing::TestParamInfo<TimingCase>& p) { return std::string(p.param.name); });

TEST(Routines, EndWithTheirObjectAndCanBeStopped) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& host = dev.CreateObject("host").AddComponent<Host>();
  int a = 0, b = 0;
  auto ha = host.StartRoutine(Counter(a));
  host.StartRoutine(Counter(b));
  EXPECT_EQ(a, 1);  // runs at once up to its first wait
  dev.Step(0.01f);
  dev.Step(0.01f);
  EXPECT_EQ(a, 3);
  // Stops only the routine of this handle; the other one on the same host goes on to 4.
  host.StopRoutine(ha);
  dev.Step(0.01f);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  dev.Destroy(host.gameObject());
  dev.Step(0.01f);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(dev.routines().activeCount(), 0u);
}

vq::Routine Child(std::vector<int>& log) {
  log.push_back(1);
  co_await vq::NextFrame{};
  log.push_back(2);
}
vq::Routine Parent(std::vector<int>& log) {
  log.push_back(0);
  // The child runs at once up to its own first wait, so 0 and 1 are logged before any frame. When
  // it ends, the parent goes on in the same frame, which puts 2 and 3 together.
  co_await Child(log);
  log.push_back(3);
  co_await vq::WaitUntil{[&log] { return log.size() >= 5; }};
  log.push_back(5);
}

TEST(Routines, AwaitAChildAndACondition) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& host = dev.CreateObject("host").AddComponent<Host>();
  std::vector<int> log;
  host.StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<int>{0, 1}));
  dev.Step(0.01f);
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
  // The fifth entry makes the awaited condition true, and the next frame finds it so.
  log.push_back(4);
  dev.Step(0.01f);
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Routines, DelayedAndRepeatingCalls) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& host = dev.CreateObject("host").AddComponent<Host>();
  int once = 0, repeats = 0;
  host.Invoke([&] { ++once; }, 3.0f);
  host.InvokeRepeating([&] { ++repeats; }, 0.0f, 0.18f);
  // Three seconds are 180 frames; this stops one short to show that the call does not come early.
  for (int i = 0; i < 60 * 3 - 1; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_EQ(once, 0);
  dev.Step(1.0f / 60.0f);
  EXPECT_EQ(once, 1);
  // Calls at 0, 0.18, ..., 2.88: 17 in the first three seconds, on schedule.
  EXPECT_EQ(repeats, 17);
  // Without this the next second would bring six more calls, at 3.06, 3.24 and so on up to 3.96.
  host.CancelInvoke();
  for (int i = 0; i < 60; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_EQ(repeats, 17);
}

}  // namespace
