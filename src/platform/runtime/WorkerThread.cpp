/*
 * Runs one job at a time on a thread that is created at the first Start and then reused. Start
 * hands the job to Loop through job_ and busy_ under mutex_, and Wait blocks until it ends and
 * rethrows what it threw.
 */
#include "platform/runtime/WorkerThread.hpp"

#include <utility>

#ifdef __linux__
#include <pthread.h>
#endif

namespace vq {

WorkerThread::WorkerThread(std::string name) : name_(std::move(name)) {}

WorkerThread::~WorkerThread() {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
    quit_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start(std::function<void()> job) {
  // Throws the previous job's failure if there is one, in which case the new job isn't started.
  Wait();
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Loop(); });
#ifdef __linux__
    // Linux takes at most 15 characters and a terminator; a longer name would be refused.
    pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
#endif
  }
  wake_.notify_one();
}

void WorkerThread::Wait() {
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
    // Cleared as it is taken, so a failure is thrown only once.
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

bool WorkerThread::running() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

void WorkerThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return busy_ || quit_; });
    if (!busy_) return;  // asked to quit with nothing in hand
    std::function<void()> job = std::move(job_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    job = nullptr;  // what the job holds goes before the owner is told
    lock.lock();
    failure_ = failure;
    busy_ = false;
    done_.notify_all();
  }
}

}  // namespace vq
