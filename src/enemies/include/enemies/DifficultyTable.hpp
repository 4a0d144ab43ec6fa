#pragma once
// The difficulty table: one line per wave with the wave's amount of enemies and each
// size's health and speed. A semicolon-separated text with a header line of column
// names; the game reads seven columns by name, in any order, and ignores the rest.
//
// The table is read once, when the spawner loads it, and every problem is reported
// then, each once, with its wave line (line k is wave k, blank lines not counted), its
// line in the file and its column. A line with a bad cell stands in for
// the nearest good line above it (below it when none is above), so wave numbers never
// shift and the file's last line stays the last line.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vq {
class Log;
}

namespace velquor {

struct DifficultyLine {
  int amount = 0;
  int babyHealth = 0;
  float babySpeed = 0.0f;
  int normalHealth = 0;
  float normalSpeed = 0.0f;
  int giantHealth = 0;
  float giantSpeed = 0.0f;
};

class DifficultyTable {
 public:
  static constexpr std::array<std::string_view, 7> kColumns{"Amount",      "BabyHealth",  "BabySpeed", "NormalHealth",
                                                            "NormalSpeed", "GiantHealth", "GiantSpeed"};

  // Faulty lines reported one by one (the rest are counted in one line), and the
  // characters of a faulty cell shown in its line.
  static constexpr std::size_t kFaultLines = 10;
  static constexpr std::size_t kShownCell = 40;

  DifficultyTable() = default;
  // Reads the table's text; problems go to `log`.
  static DifficultyTable Parse(std::string_view text, vq::Log& log);

  // Number of wave lines (the non-empty lines after the header); 0 when the table
  // has none that can be used.
  int waveLines() const { return static_cast<int>(lines_.size()); }
  bool empty() const { return lines_.empty(); }
  // Wave line `k` (1 .. waveLines()), bad lines already replaced by their stand-in.
  const DifficultyLine& Line(int k) const;

  struct TextLine {
    std::string_view text;
    int fileLine;  // 1-based, counting every line of the file (CR LF is one end)
  };
  // Splits on line feeds and carriage returns in any mix, dropping empty lines.
  static std::vector<TextLine> SplitLines(std::string_view text);
  // Position of `name` in the header's cells; -1 when absent.
  static int WordIndex(const std::vector<std::string_view>& header, std::string_view name);

 private:
  std::vector<DifficultyLine> lines_;
};

}  // namespace velquor
