#pragma once
// Where a device's frame goes: the behaviours' passes and the systems' stages, timed
// per section when a benchmark or the status line asks for it (Device::MeasureSections).
// Off, a frame pays one pointer test per stage.
#include <array>
#include <chrono>
#include <cstddef>

namespace vq {

enum class FrameSection : std::size_t { Behaviours, Physics, Navigation, Replication, Other, Count };

inline constexpr const char* FrameSectionName(FrameSection section) {
  constexpr const char* kNames[] = {"behaviours", "physics", "navigation", "replication", "other"};
  return kNames[static_cast<std::size_t>(section)];
}

// Seconds spent in each section since the last Clear().
struct FrameSectionTimes {
  std::array<double, static_cast<std::size_t>(FrameSection::Count)> seconds{};
  double& operator[](FrameSection s) { return seconds[static_cast<std::size_t>(s)]; }
  double operator[](FrameSection s) const { return seconds[static_cast<std::size_t>(s)]; }
  double total() const {
    double sum = 0.0;
    for (double s : seconds) sum += s;
    return sum;
  }
  void Clear() { seconds.fill(0.0); }
};

// Adds the time from its construction to its end to one section; nothing when `into`
// is null.
class SectionTimer {
 public:
  SectionTimer(FrameSectionTimes* into, FrameSection section) : into_(into), section_(section) {
    if (into_) start_ = std::chrono::steady_clock::now();
  }
  ~SectionTimer() {
    if (into_) (*into_)[section_] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  SectionTimer(const SectionTimer&) = delete;
  SectionTimer& operator=(const SectionTimer&) = delete;

 private:
  FrameSectionTimes* into_;
  FrameSection section_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace vq
