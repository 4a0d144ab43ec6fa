// Fuzzes the difficulty table's reader with any text a person or a spreadsheet could
// save: whatever comes in, it reads without a crash, and every wave line it keeps
// holds numbers the spawner can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "enemies/DifficultyTable.hpp"
#include "platform/runtime/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vq::Log log = [] {
    vq::Log l("fuzz");
    l.SetEcho(false);
    return l;
  }();
  log.Clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const velquor::DifficultyTable table = velquor::DifficultyTable::Parse(text, log);
  for (int k = 1; k <= table.waveLines(); ++k) {
    const velquor::DifficultyLine& line = table.Line(k);
    if (line.amount < 1 || line.babyHealth < 1 || line.normalHealth < 1 || line.giantHealth < 1) std::abort();
    if (!(line.babySpeed > 0.0f) || !(line.normalSpeed > 0.0f) || !(line.giantSpeed > 0.0f)) std::abort();
  }
  return 0;
}
