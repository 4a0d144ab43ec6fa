#include "progression/LanguageManager.hpp"

#include <algorithm>
#include <optional>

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

// The cell at `index` of a row; cells are split at every ';' with no quoting, so texts
// keep their spaces. Read in place: labels look their text up every frame they change,
// so a lookup allocates nothing but its answer.
std::optional<std::string_view> CellAt(std::string_view row, std::size_t index) {
  for (std::size_t i = 0;; ++i) {
    const std::size_t end = row.find(';');
    if (i == index) return row.substr(0, end);
    if (end == std::string_view::npos) return std::nullopt;
    row.remove_prefix(end + 1);
  }
}

std::size_t CellCount(std::string_view row) {
  return static_cast<std::size_t>(std::count(row.begin(), row.end(), ';')) + 1;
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

bool LanguageManager::FirstWarning(std::string_view ID) {
  if (warned_.find(ID) != warned_.end()) return false;
  warned_.emplace(ID);
  return true;
}

int LanguageManager::GetLanguageIndex(std::string_view Language) const {
  if (wordList.empty()) return 1;
  std::string_view header = wordList.front();
  for (int i = 0;; ++i) {
    const std::size_t end = header.find(';');
    if (header.substr(0, end) == Language) return i;
    if (end == std::string_view::npos) return 1;
    header.remove_prefix(end + 1);
  }
}

std::string LanguageManager::GetTranslation(std::string_view ID) {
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
  const bool spanish = vq::SystemLanguage::Of(device()).Name() == "Spanish";
  const std::string_view language = spanish ? "Spanish" : "English";
  const auto index = static_cast<std::size_t>(GetLanguageIndex(language));
  const std::optional<std::string_view> text = CellAt(*match, index);
  if (!text) {
    if (FirstWarning(ID))
      device().log().Warning("\"{}\" has no {} text (its row has {} cells)", ID, language, CellCount(*match));
    return {};
  }
  return std::string(*text);
}

}  // namespace velquor
