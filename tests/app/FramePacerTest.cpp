// The frame pacer: it trusts vsync only while the swaps really wait for the display,
// keeps to the display's rate (60 when unknown) otherwise, and to a slower target.
#include <gtest/gtest.h>

#include "FramePacer.hpp"

namespace velquor::app {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::duration_cast;

Clock::duration Seconds(double s) { return duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

// Presents `frames` frames that each take `work` seconds (plus whatever the pacer asks
// to wait) and returns the mean frame time.
double RunFrames(FramePacer& pacer, Clock::time_point& now, int frames, double work) {
  const Clock::time_point start = now;
  for (int i = 0; i < frames; ++i) {
    now += Seconds(work);
    const Clock::time_point wake = pacer.FramePresented(now);
    if (wake > now) now = wake;
  }
  return std::chrono::duration<double>(now - start).count() / frames;
}

TEST(FramePacerTest, KeepsToTheDisplayWhereVsyncDoesNotWait) {
  const struct {
    bool vsync;
    int refresh;
    int target;
    double work;      // seconds a frame takes by itself
    double expected;  // mean frame time
    bool limiting;
  } cases[] = {
      {false, 144, 0, 0.001, 1.0 / 144, true},   // no vsync: the display's rate
      {false, 0, 0, 0.001, 1.0 / 60, true},      // unknown rate: 60
      {true, 60, 0, 0.001, 1.0 / 60, true},      // vsync accepted but the swaps do not wait
      {true, 60, 0, 1.0 / 60, 1.0 / 60, false},  // vsync that waits: left to it
      {true, 120, 60, 0.001, 1.0 / 60, true},    // a slower target
      {false, 60, 0, 0.05, 0.05, true},          // a slow machine is never held back further
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vsync " << c.vsync << " refresh " << c.refresh << " target " << c.target
                                    << " work " << c.work);
    FramePacer pacer;
    pacer.Configure(c.vsync, c.refresh, c.target);
    Clock::time_point now = Clock::time_point{} + Seconds(1000.0);
    RunFrames(pacer, now, FramePacer::kProbeFrames + 1, c.work);  // past the probe
    const double mean = RunFrames(pacer, now, 240, c.work);
    EXPECT_NEAR(mean, c.expected, c.expected * 0.02);
    EXPECT_EQ(pacer.limiting(), c.limiting);
  }
}

}  // namespace
}  // namespace velquor::app
