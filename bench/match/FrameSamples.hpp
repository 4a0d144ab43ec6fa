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
};

// What the bench does on a device around its frame, outside the frame's figure: the
// bot's steering (it sees and decides as a player would) and the load-keeping that
// tops the enemies and bullets up.
struct Harness {
  double steering = 0.0;  // seconds
  double loadKeeping = 0.0;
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
  static constexpr double kFrameMs = 1000.0 / 60.0;

  void Add(const vq::FrameSectionTimes& frame) {
    total_.push_back(frame.total() * 1000.0);
    for (std::size_t s = 0; s < kSections; ++s) sections_[s].push_back(frame.seconds[s] * 1000.0);
  }
  // A baseline of the same frames: the game's world stepped by the raw libraries.
  void AddRaw(const RawFrame& raw) {
    rawPhysics_.push_back(raw.physics * 1000.0);
    rawNavigation_.push_back(raw.navigation * 1000.0);
    rawTotal_.push_back((raw.physics + raw.navigation) * 1000.0);
  }
  // The crowd's step, which runs on its own thread beside the frame (not in it).
  void AddCrowdStep(double seconds) { crowdStep_.push_back(seconds * 1000.0); }
  void AddHarness(const Harness& h) {
    steering_.push_back(h.steering * 1000.0);
    loadKeeping_.push_back(h.loadKeeping * 1000.0);
  }
  bool empty() const { return total_.empty(); }
  double Median() const { return Percentile(total_, 0.5); }
  double SectionMedian(vq::FrameSection s) const { return Percentile(sections_[static_cast<std::size_t>(s)], 0.5); }
  double RawMedian() const { return Percentile(rawTotal_, 0.5); }
  double CrowdStepMedian() const { return Percentile(crowdStep_, 0.5); }
  // The whole frame against raw physics plus navigation (0 without a baseline).
  double WholeRatio() const {
    const double raw = RawMedian();
    return raw > 0 ? Median() / raw : 0.0;
  }

  // One figure a line: the frame's median, p95 and p99, each section's, what the bench
  // did around the frame, and the raw baseline with the ratios of ours to it.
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
    std::printf("%s share of a 16.67 ms frame %.1f %%\n", who, Percentile(total_, 0.5) / kFrameMs * 100.0);
    const double crowdStep = CrowdStepMedian();
    if (!crowdStep_.empty()) {
      std::printf("%s crowd step on its own thread (beside the frame) median %.3f ms\n", who, crowdStep);
      std::printf("%s frame plus crowd step (all the work of a frame) median %.3f ms\n", who,
                  Percentile(total_, 0.5) + crowdStep);
    }
    if (!steering_.empty()) {
      std::printf("%s bot steering (outside the frame) median %.3f ms\n", who, Percentile(steering_, 0.5));
      std::printf("%s load-keeping (outside the frame) median %.3f ms\n", who, Percentile(loadKeeping_, 0.5));
    }
    if (rawTotal_.empty()) return;
    const double physics = SectionMedian(vq::FrameSection::Physics);
    // Our navigation's work: its part of the frame and its crowd step beside it.
    const double navigation = SectionMedian(vq::FrameSection::Navigation) + CrowdStepMedian();
    const double rawPhysics = Percentile(rawPhysics_, 0.5), rawNavigation = Percentile(rawNavigation_, 0.5);
    std::printf("%s raw Bullet median %.3f ms\n", who, rawPhysics);
    std::printf("%s raw DetourCrowd median %.3f ms\n", who, rawNavigation);
    std::printf("%s physics ratio %.2f ours/raw\n", who, rawPhysics > 0 ? physics / rawPhysics : 0.0);
    std::printf("%s navigation ratio %.2f ours/raw (the crowd step on its thread included)\n", who,
                rawNavigation > 0 ? navigation / rawNavigation : 0.0);
    const double raw = RawMedian();
    std::printf("%s physics+navigation ratio %.2f ours/raw\n", who, raw > 0 ? (physics + navigation) / raw : 0.0);
    std::printf("%s whole frame ratio %.2f ours/raw physics+navigation\n", who, WholeRatio());
  }

 private:
  std::vector<double> total_;
  std::vector<double> sections_[kSections];
  std::vector<double> rawPhysics_, rawNavigation_, rawTotal_;
  std::vector<double> steering_, loadKeeping_;
  std::vector<double> crowdStep_;
};

}  // namespace vqbench
