#pragma once
// Per-frame samples of one device's frame sections, and their percentiles.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/runtime/FrameSections.hpp"

namespace vqbench {

struct RawFrame {
  double physics = 0.0;  // seconds
  double navigation = 0.0;
  double physicsWithoutBullets = 0.0;
};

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
  void AddRaw(const RawFrame& raw) {
    rawPhysics_.push_back(raw.physics * 1000.0);
    rawNavigation_.push_back(raw.navigation * 1000.0);
    rawTotal_.push_back((raw.physics + raw.navigation) * 1000.0);
    rawWithoutBullets_.push_back(raw.physicsWithoutBullets * 1000.0);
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
    std::printf("%s raw Bullet without the bullets median %.3f ms\n", who, Percentile(rawWithoutBullets_, 0.5));
    std::printf("%s physics ratio %.2f ours/raw\n", who, rawPhysics > 0 ? physics / rawPhysics : 0.0);
    std::printf("%s navigation ratio %.2f ours/raw\n", who, rawNavigation > 0 ? navigation / rawNavigation : 0.0);
    const double raw = Percentile(rawTotal_, 0.5);
    std::printf("%s physics+navigation ratio %.2f ours/raw\n", who, raw > 0 ? (physics + navigation) / raw : 0.0);
    std::printf("%s whole frame ratio %.2f ours/raw physics+navigation\n", who, raw > 0 ? Median() / raw : 0.0);
  }

  // The frame's aims: at most 1.2 times the raw libraries' physics and navigation, and
  // at most 5 % of a 60 Hz frame; what it would take where a figure stays above.
  void PrintAims(const char* who) const {
    if (empty() || rawTotal_.empty()) return;
    const double raw = Percentile(rawTotal_, 0.5);
    const double ours = SectionMedian(vq::FrameSection::Physics) + SectionMedian(vq::FrameSection::Navigation);
    const double ratio = raw > 0 ? ours / raw : 0.0;
    std::printf("aim %s physics+navigation <= 1.2x raw: %s (%.2fx)\n", who, ratio <= 1.2 ? "met" : "above", ratio);
    const double whole = raw > 0 ? Median() / raw : 0.0;
    std::printf("aim %s whole frame <= 1.2x raw physics+navigation: %s (%.2fx)\n", who, whole <= 1.2 ? "met" : "above",
                whole);
    if (whole > 1.2)
      std::printf(
          "aim %s whole frame: it would take %.3f ms less outside physics and navigation (behaviours "
          "%.3f ms, replication %.3f ms now)\n",
          who, Median() - 1.2 * raw, SectionMedian(vq::FrameSection::Behaviours),
          SectionMedian(vq::FrameSection::Replication));
    const double budget = 0.05 * 1000.0 / 60.0;
    const double frame = Median();
    if (frame <= budget) {
      std::printf("aim %s frame <= 5 %% of 16.67 ms: met (%.3f ms)\n", who, frame);
      return;
    }
    const double rawBullets = Percentile(rawPhysics_, 0.5) - Percentile(rawWithoutBullets_, 0.5);
    std::printf(
        "aim %s frame <= 5 %% of 16.67 ms (%.3f ms): above (%.3f ms); raw Bullet and DetourCrowd alone take "
        "%.3f ms for this world, of which the bullets' bodies %.3f ms: it would take bullets as ray casts "
        "instead of bodies and a physics step no more often than the frame\n",
        who, budget, frame, raw, rawBullets);
  }

 private:
  std::vector<double> total_;
  std::vector<double> sections_[kSections];
  std::vector<double> rawPhysics_, rawNavigation_, rawTotal_, rawWithoutBullets_;
};

}  // namespace vqbench
