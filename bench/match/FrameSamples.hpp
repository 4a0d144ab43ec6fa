#pragma once
// Per-frame samples of one device's frame sections, and their percentiles.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/runtime/FrameSections.hpp"

namespace vqbench {

inline double Percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

class FrameSamples {
 public:
  static constexpr std::size_t kSections = static_cast<std::size_t>(vq::FrameSection::Count);

  void Add(const vq::FrameSectionTimes& frame) {
    total_.push_back(frame.total() * 1000.0);
    for (std::size_t s = 0; s < kSections; ++s) sections_[s].push_back(frame.seconds[s] * 1000.0);
  }
  // A baseline of the same frames: physics and navigation stepped by the raw libraries.
  void AddRaw(double physicsSeconds, double navigationSeconds) {
    rawPhysics_.push_back(physicsSeconds * 1000.0);
    rawNavigation_.push_back(navigationSeconds * 1000.0);
    rawTotal_.push_back((physicsSeconds + navigationSeconds) * 1000.0);
  }
  bool empty() const { return total_.empty(); }
  double Median() const { return Percentile(total_, 0.5); }
  double SectionMedian(vq::FrameSection s) const { return Percentile(sections_[static_cast<std::size_t>(s)], 0.5); }

  // One figure a line: the frame's median, p95 and p99, each section's, and the raw
  // baselines with the ratios of ours to them.
  void Print(const char* who) const {
    if (empty()) return;
    std::printf("%s frame median %.3f ms\n", who, Percentile(total_, 0.5));
    std::printf("%s frame p95 %.3f ms\n", who, Percentile(total_, 0.95));
    std::printf("%s frame p99 %.3f ms\n", who, Percentile(total_, 0.99));
    for (std::size_t s = 0; s < kSections; ++s) {
      const char* name = vq::FrameSectionName(static_cast<vq::FrameSection>(s));
      std::printf("%s %s median %.3f ms\n", who, name, Percentile(sections_[s], 0.5));
      std::printf("%s %s p95 %.3f ms\n", who, name, Percentile(sections_[s], 0.95));
      std::printf("%s %s p99 %.3f ms\n", who, name, Percentile(sections_[s], 0.99));
    }
    std::printf("%s share of a 16.67 ms frame %.1f %%\n", who, Percentile(total_, 0.5) / (1000.0 / 60.0) * 100.0);
    if (rawTotal_.empty()) return;
    const double physics = SectionMedian(vq::FrameSection::Physics);
    const double navigation = SectionMedian(vq::FrameSection::Navigation);
    const double rawPhysics = Percentile(rawPhysics_, 0.5), rawNavigation = Percentile(rawNavigation_, 0.5);
    std::printf("%s raw Bullet median %.3f ms\n", who, rawPhysics);
    std::printf("%s raw DetourCrowd median %.3f ms\n", who, rawNavigation);
    std::printf("%s physics ratio %.2f ours/raw\n", who, rawPhysics > 0 ? physics / rawPhysics : 0.0);
    std::printf("%s navigation ratio %.2f ours/raw\n", who, rawNavigation > 0 ? navigation / rawNavigation : 0.0);
    const double raw = Percentile(rawTotal_, 0.5);
    std::printf("%s physics+navigation ratio %.2f ours/raw\n", who, raw > 0 ? (physics + navigation) / raw : 0.0);
    std::printf("%s whole frame ratio %.2f ours/raw physics+navigation\n", who, raw > 0 ? Median() / raw : 0.0);
  }

 private:
  std::vector<double> total_;
  std::vector<double> sections_[kSections];
  std::vector<double> rawPhysics_, rawNavigation_, rawTotal_;
};

}  // namespace vqbench
