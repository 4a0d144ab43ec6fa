// Fuzzes the translation table: the input up to its first NUL byte is a text ID, the
// rest the table's file. The table loads, and looking up that ID and every row's own
// ID in English and in Spanish never crashes and answers with one cell (no separator,
// no line break) or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/SystemLanguage.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/LanguageManager.hpp"

namespace {

void CheckCell(const std::string& text) {
  if (text.find_first_of(";\n\r") != std::string::npos) std::abort();
}

void LookUpAll(std::string_view table, std::string_view id, const char* locale) {
  vq::Device device{"phone"};
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  vq::SystemLanguage::Of(device).SetEnvironment([locale](std::string_view name) -> std::optional<std::string> {
    if (name == "LANG") return std::string(locale);
    return std::nullopt;
  });
  vq::GameObject& object = device.CreateObject("LanguageManager");
  device.BeginBuild();
  velquor::LanguageManager& manager = object.AddComponent<velquor::LanguageManager>();
  manager.fileContent = std::string(table);
  device.EndBuild();

  CheckCell(manager.GetTranslation(id));
  // Every row's own ID (at most a few dozen, so a huge table stays quick).
  std::size_t start = 0;
  for (int rows = 0; rows < 32 && start < table.size(); ++rows) {
    std::size_t end = table.find_first_of("\n\r", start);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view row = table.substr(start, end - start);
    CheckCell(manager.GetTranslation(row.substr(0, row.find(';'))));
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view id = input.substr(0, nul);
  const std::string_view table = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  LookUpAll(table, id, "en_GB.UTF-8");
  LookUpAll(table, id, "es_ES.UTF-8");
  return 0;
}
