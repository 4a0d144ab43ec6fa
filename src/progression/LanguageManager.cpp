#include "progression/LanguageManager.hpp"

#include "platform/device/SystemLanguage.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {

// Rows end at every line feed and carriage return; empty rows are dropped, so LF and
// CR LF files read alike and blank lines do not count.
std::vector<std::string> SplitRows(std::string_view text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    if (i > start) rows.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return rows;
}

// Cells are split at every ';' with no quoting: texts keep their spaces.
void SplitCells(std::string_view row, std::vector<std::string>& cells) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = row.find(';', start);
    cells.emplace_back(row.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

std::string_view FirstCell(std::string_view row) { return row.substr(0, row.find(';')); }

}  // namespace

vq::Ref<LanguageManager>& LanguageManager::Instance() { return vq::ClassInstance<LanguageManager>(); }

std::string LanguageManager::Translate(std::string_view ID) {
  LanguageManager* manager = Instance().get();
  return manager ? manager->GetTranslation(ID) : std::string();
}

void LanguageManager::Awake() {
  if (!vq::KeepFirstAcrossLoads(*this, Instance())) return;
  wordList = SplitRows(fileContent);
}

bool LanguageManager::FirstWarning(std::string_view ID) { return warned_.emplace(ID).second; }

int LanguageManager::GetLanguageIndex(std::string_view Language) const {
  if (wordList.empty()) return 1;
  std::vector<std::string> header;
  SplitCells(wordList.front(), header);
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == Language) return static_cast<int>(i);
  return 1;
}

std::string LanguageManager::GetTranslation(std::string_view ID) {
  column.clear();
  const std::string* match = nullptr;
  for (const std::string& row : wordList)
    if (FirstCell(row) == ID) {
      match = &row;
      break;
    }
  if (!match) {
    if (FirstWarning(ID)) device().log().Warning("\"{}\" is a invalid ID", ID);
    return {};
  }
  SplitCells(*match, column);

  const bool spanish = vq::SystemLanguage::Of(device()).Name() == "Spanish";
  const std::string_view language = spanish ? "Spanish" : "English";
  const auto index = static_cast<std::size_t>(GetLanguageIndex(language));
  if (index >= column.size()) {
    if (FirstWarning(ID))
      device().log().Warning("\"{}\" has no {} text (its row has {} cells)", ID, language, column.size());
    return {};
  }
  return column[index];
}

}  // namespace velquor
