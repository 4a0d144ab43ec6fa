// Fuzzes the cloud record's reader with whatever a cloud slot may hold: it reads
// without a crash, a record it accepts never holds negative money, and writing an
// accepted record and reading it back gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "progression/SaveData.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto record = velquor::SaveData::FromJson(text, problem);
  if (!record) return 0;
  if (record->money < 0) std::abort();
  const auto again = velquor::SaveData::FromJson(record->ToJson(), problem);
  if (!again || again->money != record->money || again->unlockedSkins != record->unlockedSkins ||
      again->selectedSkin != record->selectedSkin || again->playerName != record->playerName ||
      again->date != record->date)
    std::abort();
  return 0;
}
