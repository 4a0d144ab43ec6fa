#pragma once
// This process's resident memory, from /proc/self/status: now (VmRSS) and its peak
// (VmHWM), in MB.
#include <cstdio>
#include <cstring>

namespace vqbench {

struct ResidentMemory {
  double nowMb = 0.0;
  double peakMb = 0.0;
};

inline ResidentMemory ReadResidentMemory() {
  ResidentMemory m;
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long kb = 0;
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) m.nowMb = static_cast<double>(kb) / 1024.0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) m.peakMb = static_cast<double>(kb) / 1024.0;
  }
  std::fclose(f);
  return m;
}

}  // namespace vqbench
