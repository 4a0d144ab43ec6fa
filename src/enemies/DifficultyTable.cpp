#include "enemies/DifficultyTable.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Log.hpp"

namespace velquor {

namespace {

std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(';', start);
    cells.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return cells;
    start = end + 1;
  }
}

// Spreadsheets pad cells with spaces and may quote them; neither is part of the value.
std::string_view Trim(std::string_view cell) {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = Trim(cell.substr(1, cell.size() - 2));
  return cell;
}

std::optional<double> ParseNumber(std::string_view cell) {
  std::string text(Trim(cell));
  // A spreadsheet set to a language with a decimal comma writes "2,5".
  for (char& c : text)
    if (c == ',') c = '.';
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Counts and health are whole numbers of at least 1 ("12" or a spreadsheet's "12.0").
std::optional<int> ParseCount(std::string_view cell) {
  const auto v = ParseNumber(cell);
  if (!v || *v < 1.0 || *v > 1e9 || std::floor(*v) != *v) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<float> ParseSpeed(std::string_view cell) {
  const auto v = ParseNumber(cell);
  if (!v || *v <= 0.0 || *v > 1000.0) return std::nullopt;
  return static_cast<float>(*v);
}

}  // namespace

std::vector<DifficultyTable::TextLine> DifficultyTable::SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  int fileLine = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.push_back({text.substr(start, end - start), fileLine});
    // A CR LF pair ends one line of the file; a lone CR or LF ends one too.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    ++fileLine;
    start = end + 1;
  }
  return lines;
}

int DifficultyTable::WordIndex(const std::vector<std::string_view>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (Trim(header[i]) == name) return static_cast<int>(i);
  return -1;
}

const DifficultyLine& DifficultyTable::Line(int k) const {
  VQ_ASSERT(k >= 1 && k <= waveLines(), "difficulty line {} outside 1..{}", k, waveLines());
  return lines_[static_cast<std::size_t>(k - 1)];
}

DifficultyTable DifficultyTable::Parse(std::string_view text, vq::Log& log) {
  DifficultyTable table;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<TextLine> lines = SplitLines(text);
  if (lines.empty()) {
    log.Error("Difficulty table: the table is empty; the match has no enemies");
    return table;
  }
  const std::vector<std::string_view> header = SplitCells(lines[0].text);
  // A spreadsheet in another locale separates cells with commas or tabs.
  if (header.size() == 1 && lines[0].text.find_first_of(",\t") != std::string_view::npos) {
    log.Error(
        "Difficulty table: the header has no \";\"; cells must be separated by semicolons, not commas or "
        "tabs; the match has no enemies");
    return table;
  }

  // A missing column reads the first column instead, as the table has always done.
  std::array<int, kColumns.size()> column{};
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    column[c] = WordIndex(header, kColumns[c]);
    if (column[c] < 0) {
      log.Error("Wrong name!");
      log.Error("Difficulty table: the header has no column \"{}\"; the first column is read instead", kColumns[c]);
      column[c] = 0;
    }
  }

  // A table of any size reports its first few faulty lines, then how many more there were.
  std::size_t faults = 0;
  auto fault = [&]<class... A>(fmt::format_string<A...> format, A&&... args) {
    if (++faults <= kFaultLines) log.Error(format, std::forward<A>(args)...);
  };
  const std::size_t waveCount = lines.size() - 1;
  std::vector<DifficultyLine> parsed(waveCount);
  std::vector<bool> good(waveCount, false);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string_view> cells = SplitCells(lines[k].text);
    DifficultyLine& out = parsed[k - 1];
    bool ok = true;
    for (std::size_t c = 0; c < kColumns.size() && ok; ++c) {
      const std::size_t at = static_cast<std::size_t>(column[c]);
      if (at >= cells.size()) {
        fault("Difficulty table: line {} (file line {}) is short: it has {} cells and no \"{}\" (column {})", k,
              lines[k].fileLine, cells.size(), kColumns[c], at + 1);
        ok = false;
        break;
      }
      const std::string_view cell = cells[at];
      const bool isSpeed = c == 2 || c == 4 || c == 6;
      if (isSpeed) {
        const auto v = ParseSpeed(cell);
        if (v) (c == 2 ? out.babySpeed : c == 4 ? out.normalSpeed : out.giantSpeed) = *v;
        ok = v.has_value();
      } else {
        const auto v = ParseCount(cell);
        if (v) (c == 0 ? out.amount : c == 1 ? out.babyHealth : c == 3 ? out.normalHealth : out.giantHealth) = *v;
        ok = v.has_value();
      }
      if (!ok)
        fault("Difficulty table: line {} (file line {}), column {} (\"{}\"): \"{}\" is not {}", k, lines[k].fileLine,
              at + 1, kColumns[c], cell.substr(0, kShownCell),
              isSpeed ? "a speed above 0" : "a whole number of at least 1");
    }
    good[k - 1] = ok;
  }

  if (faults > kFaultLines)
    log.Error("Difficulty table: {} more faulty lines were left out ({} in all)", faults - kFaultLines, faults);
  std::optional<std::size_t> firstGood;
  for (std::size_t i = 0; i < waveCount && !firstGood; ++i)
    if (good[i]) firstGood = i;
  if (!firstGood) {
    log.Error("Difficulty table: no wave line can be used; the match has no enemies");
    return table;
  }
  // Each bad line stands in with the nearest good line above it, or below it when
  // the bad lines open the table.
  table.lines_.resize(waveCount);
  std::size_t lastGood = *firstGood;
  for (std::size_t i = 0; i < waveCount; ++i) {
    if (good[i]) lastGood = i;
    table.lines_[i] = parsed[good[i] ? i : lastGood];
  }
  return table;
}

}  // namespace velquor
