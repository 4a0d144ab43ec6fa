#pragma once
// The frame times of the last status period (a second), for the status line's
// `frame_ms=`: the median, so one slow frame (a scene load) does not hide the rest.
#include <vector>

namespace velquor::app {

class FrameTimeWindow {
 public:
  void Add(double milliseconds) { samples_.push_back(milliseconds); }
  // The median of the frames added since the last call (0 with none), and a fresh
  // period; the buffer is kept, so a steady run allocates nothing here.
  double TakeMedian();

 private:
  std::vector<double> samples_;
};

}  // namespace velquor::app
