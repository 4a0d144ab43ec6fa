// The worker that lets a system's job run beside the frame: the job runs off the
// caller's thread, Wait is where its results become the caller's, and failures,
// overlapping starts and teardown with a job in hand lose nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/runtime/WorkerThread.hpp"

namespace vqtest {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThread, RunsTheJobOffTheCallersThreadAndWaitSeesAllItWrote) {
  vq::WorkerThread worker("test-worker");
  std::vector<int> written;  // plain memory: Wait is what makes it safe to read
  std::thread::id ranOn;
  worker.Start([&] {
    ranOn = std::this_thread::get_id();
    std::this_thread::sleep_for(20ms);
    for (int i = 0; i < 1000; ++i) written.push_back(i);
  });
  worker.Wait();
  EXPECT_NE(ranOn, std::this_thread::get_id());
  ASSERT_EQ(written.size(), 1000u);
  EXPECT_EQ(written.back(), 999);
  EXPECT_FALSE(worker.running());
  worker.Wait();  // nothing in hand: returns at once
}

TEST(WorkerThread, StartingWhileAJobRunsWaitsForItSoJobsNeverOverlap) {
  vq::WorkerThread worker("test-worker");
  std::atomic<int> inside{0}, mostInside{0};
  std::vector<int> order;
  for (int job = 0; job < 20; ++job)
    worker.Start([&, job] {
      const int now = ++inside;
      mostInside = std::max(mostInside.load(), now);
      std::this_thread::sleep_for(1ms);
      order.push_back(job);
      --inside;
    });
  worker.Wait();
  EXPECT_EQ(mostInside.load(), 1);
  ASSERT_EQ(order.size(), 20u);
  for (int job = 0; job < 20; ++job) EXPECT_EQ(order[static_cast<std::size_t>(job)], job);
}

TEST(WorkerThread, AThrowingJobReportsAtWaitOnceAndTheWorkerGoesOn) {
  vq::WorkerThread worker("test-worker");
  worker.Start([] { throw std::runtime_error("crowd step failed"); });
  try {
    worker.Wait();
    ADD_FAILURE() << "the job's failure was not reported";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "crowd step failed");
  }
  EXPECT_NO_THROW(worker.Wait()) << "one failure is reported once";
  bool ran = false;
  worker.Start([&] { ran = true; });
  worker.Wait();
  EXPECT_TRUE(ran);
}

TEST(WorkerThread, TeardownFinishesTheJobInHand) {
  std::atomic<bool> finished{false};
  {
    vq::WorkerThread worker("test-worker");
    worker.Start([&] {
      std::this_thread::sleep_for(30ms);
      finished = true;
    });
  }
  EXPECT_TRUE(finished.load());
  vq::WorkerThread neverStarted("test-worker");  // no thread made, none to join
}

}  // namespace
}  // namespace vqtest
