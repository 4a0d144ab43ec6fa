#pragma once
// One ICMP echo to an IPv4 address, polled from the main thread: done once the answer
// came or the wait ran out. It uses an unprivileged ICMP socket where the system
// allows one, else a raw socket where this process may open one; with neither it is
// done at once without an answer (and the first such ping of the run logs a warning).
#include <chrono>
#include <cstdint>
#include <string>

namespace vq {

class Log;

class Ping {
 public:
  static constexpr std::chrono::milliseconds kWait{2000};

  // `address`: "a.b.c.d". An address that is not one is done at once, unanswered.
  Ping(const std::string& address, Log& log);
  ~Ping();
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  // Looks for the answer without waiting.
  bool isDone();
  // Milliseconds from the echo to its answer; negative while not done or unanswered.
  int time() const { return time_; }

 private:
  void Finish(int milliseconds);
  int fd_ = -1;
  bool raw_ = false;
  bool done_ = false;
  int time_ = -1;
  std::uint16_t identifier_ = 0;
  std::uint16_t sequence_ = 0;
  std::uint32_t target_ = 0;
  std::chrono::steady_clock::time_point sentAt_;
};

}  // namespace vq
