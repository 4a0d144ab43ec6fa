#pragma once
// One background thread that runs one job at a time, for a system that lets its own
// work overlap the rest of the frame (the crowd's step runs beside the behaviours,
// physics and replication of the next frame). Start hands the thread a job; Wait
// returns once it has finished (at once when none runs) and rethrows what it threw.
// The thread is made at the first Start and joined by the destructor, after the job
// in hand.
//
// The owner keeps everything the job touches away from other threads until Wait
// returns: the thread shares nothing else.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vq {

class WorkerThread {
 public:
  // `name` is the thread's name in debuggers and profilers (at most 15 characters).
  explicit WorkerThread(std::string name);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `job` on the thread; a job still running is waited for first.
  void Start(std::function<void()> job);
  void Wait();
  bool running() const;

 private:
  void Loop();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> job_;
  std::exception_ptr failure_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace vq
