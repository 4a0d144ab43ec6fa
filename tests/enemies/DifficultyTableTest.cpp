// The difficulty table as people write it: by hand, or saved by a spreadsheet.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "enemies/DifficultyTable.hpp"
#include "platform/runtime/Log.hpp"

namespace velquor {
namespace {

// Feeds table texts to DifficultyTable::Parse and compares the wave lines it returns, and the
// errors it logs, with what is expected. Most texts are rows of one list run by a single loop;
// separate tests cover how many errors are written and how the table on disk climbs. Each parse
// gets a fresh log with echo off, so error counts start at zero for every text.
constexpr const char* kHeader = "Amount;BabyHealth;BabySpeed;NormalHealth;NormalSpeed;GiantHealth;GiantSpeed";

// Lines count from 1, and blank lines are not counted. The normal columns and giantHealth have no
// field here, so a wrong value in them would pass the list of cases.
struct Expect {
  int line;
  int amount;
  int babyHealth;
  float babySpeed;
  float giantSpeed;
};

struct TableCase {
  const char* name;
  std::string text;
  int waveLines;
  std::vector<Expect> lines;
  std::vector<std::string> logged;  // error lines expected (parts of)
};

std::vector<TableCase> Cases() {
  // The header has to be a std::string here, because + cannot join two plain literals.
  const std::string h = kHeader;
  return {
      {"PlainTable",
       h + "\n5;10;3;20;2;50;1\n8;12;3.5;25;2.2;60;1.2\n",
       2,
       {{1, 5, 10, 3.0f, 1.0f}, {2, 8, 12, 3.5f, 1.2f}},
       {}},
      {"CrLfAndBlankLines",
       h + "\r\n\r\n5;10;3;20;2;50;1\r\n\r\n\r\n8;12;3.5;25;2.2;60;1.2\r\n\r\n",
       2,
       {{1, 5, 10, 3.0f, 1.0f}, {2, 8, 12, 3.5f, 1.2f}},
       {}},
      {"ByteOrderMark", "\xEF\xBB\xBF" + h + "\n5;10;3;20;2;50;1\n", 1, {{1, 5, 10, 3.0f, 1.0f}}, {}},
      {"DecimalCommaQuotesAndSpaces", h + "\n 5 ;\"10\";3,5;20;2,25;50;\"1,5\"\n", 1, {{1, 5, 10, 3.5f, 1.5f}}, {}},
      {"ColumnsInAnotherOrderAndExtraColumns",
       "Wave;GiantSpeed;Notes;Amount;BabySpeed;BabyHealth;NormalSpeed;NormalHealth;GiantHealth\n"
       "1;1.1;easy;7;3;11;2;20;50\n",
       1,
       {{1, 7, 11, 3.0f, 1.1f}},
       {}},
      {"WholeNumbersWrittenAsDecimals", h + "\n5.0;10,0;3;20;2;50;1\n", 1, {{1, 5, 10, 3.0f, 1.0f}}, {}},
      // A bad line stands in with the nearest good line above it.
      {"BadCellUsesTheLineAbove",
       h + "\n5;10;3;20;2;50;1\n6;ten;3;20;2;50;1\n8;12;3.5;25;2.2;60;1.2\n",
       3,
       {{1, 5, 10, 3.0f, 1.0f}, {2, 5, 10, 3.0f, 1.0f}, {3, 8, 12, 3.5f, 1.2f}},
       {"line 2 (file line 3), column 2 (\"BabyHealth\"): \"ten\""}},
      // ... and the first line with the nearest good one below it.
      {"BadFirstLineUsesTheLineBelow",
       h + "\n;10;3;20;2;50;1\nx;10;3;20;2;50;1\n8;12;3.5;25;2.2;60;1.2\n",
       3,
       {{1, 8, 12, 3.5f, 1.2f}, {2, 8, 12, 3.5f, 1.2f}, {3, 8, 12, 3.5f, 1.2f}},
       {"line 1 (file line 2), column 1 (\"Amount\"): \"\"", "line 2 (file line 3), column 1"}},
      // The last line stays the last line even when it is bad.
      {"BadLastLineKeepsItsPlace",
       h + "\n5;10;3;20;2;50;1\n8;12;3.5;25;2.2;60\n",
       2,
       {{1, 5, 10, 3.0f, 1.0f}, {2, 5, 10, 3.0f, 1.0f}},
       {"line 2 (file line 3) is short"}},
      {"ZeroOrNegativeNumbersAreRefused",
       h + "\n5;10;3;20;2;50;1\n0;10;3;20;2;50;1\n5;10;-3;20;2;50;1\n",
       3,
       {{2, 5, 10, 3.0f, 1.0f}, {3, 5, 10, 3.0f, 1.0f}},
       {"line 2 (file line 3), column 1", "line 3 (file line 4), column 3"}},
      {"MissingColumnReadsTheFirst",
       "Wave;BabyHealth;BabySpeed;NormalHealth;NormalSpeed;GiantHealth;GiantSpeed\n"
       "4;10;3;20;2;50;1\n",
       1,
       {{1, 4, 10, 3.0f, 1.0f}},
       {"Wrong name!", "no column \"Amount\""}},
      // Blank lines do not count as waves, but the report names the file's own line too.
      {"BlankLinesInTheReport",
       h + "\r\n\r\n5;10;3;20;2;50;1\r\n\r\n6;10;3;20;two;50;1\r\n",
       2,
       {{1, 5, 10, 3.0f, 1.0f}, {2, 5, 10, 3.0f, 1.0f}},
       {"line 2 (file line 5), column 5 (\"NormalSpeed\"): \"two\""}},
      {"HeaderOnly", h + "\n", 0, {}, {"no wave line"}},
      {"Empty", "", 0, {}, {"empty"}},
      {"EveryLineBad", h + "\nx;1;1;1;1;1;1\n", 0, {}, {"no wave line"}},
      {"CommaSeparatedSpreadsheet",
       "Amount,BabyHealth,BabySpeed,NormalHealth,NormalSpeed,GiantHealth,GiantSpeed\n5,10,3,20,2,50,1\n",
       0,
       {},
       {"semicolons"}},
      {"TabSeparatedSpreadsheet",
       "Amount\tBabyHealth\tBabySpeed\tNormalHealth\tNormalSpeed\tGiantHealth\tGiantSpeed\n5\t10\t3\t20\t2\t50\t1\n",
       0,
       {},
       {"semicolons"}},
  };
}

TEST(DifficultyTable, ReadsTablesAsWrittenAndReportsWhatItRefuses) {
  for (const TableCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    vq::Log log("test");
    log.SetEcho(false);
    const DifficultyTable table = DifficultyTable::Parse(c.text, log);
    EXPECT_EQ(table.waveLines(), c.waveLines);
    for (const Expect& e : c.lines) {
      SCOPED_TRACE(e.line);
      // A table shorter than expected fails here and moves on to the next line, so Line is not
      // asked for a wave beyond the end.
      if (e.line > table.waveLines()) {
        ADD_FAILURE() << "missing line";
        continue;
      }
      const DifficultyLine& l = table.Line(e.line);
      EXPECT_EQ(l.amount, e.amount);
      EXPECT_EQ(l.babyHealth, e.babyHealth);
      EXPECT_FLOAT_EQ(l.babySpeed, e.babySpeed);
      EXPECT_FLOAT_EQ(l.giantSpeed, e.giantSpeed);
    }
    for (const std::string& text : c.logged) EXPECT_TRUE(log.Contains(vq::LogLevel::Error, text)) << text;
    if (c.logged.empty()) {
      EXPECT_EQ(log.Count(vq::LogLevel::Error), 0u);
    }
  }
}

TEST(DifficultyTable, EachFaultIsReportedOnce) {
  vq::Log log("test");
  log.SetEcho(false);
  // The first wave line has two bad cells, x and y, so reporting per cell would give 2 errors
  // instead of 1. The parsed table is dropped, as only the log matters.
  DifficultyTable::Parse(std::string(kHeader) + "\nx;y;3;20;2;50;1\n5;10;3;20;2;50;1\n", log);
  // A line is refused at its first bad cell: one line per fault, not per cell.
  EXPECT_EQ(log.Count(vq::LogLevel::Error), 1u);
}

// A table of any size costs a few lines: the first faulty ones, then a count.
TEST(DifficultyTable, ManyFaultyLinesAreReportedAsTheFirstFewAndACount) {
  vq::Log log("test");
  log.SetEcho(false);
  std::string text = std::string(kHeader) + "\n5;10;3;20;2;50;1\n";
  // The bad cell is 201 characters long, so a report that quoted it whole would break the 200
  // character limit checked at the end.
  for (int i = 0; i < 5000; ++i) text += "x" + std::string(200, 'y') + ";10;3;20;2;50;1\n";
  const DifficultyTable table = DifficultyTable::Parse(text, log);
  EXPECT_EQ(table.waveLines(), 5001) << "each faulty line stands in with the good one above";
  // The extra one is the closing count. With 4990 of 5000 lines left out, ten are reported one by
  // one, which makes eleven errors.
  EXPECT_EQ(log.Count(vq::LogLevel::Error), DifficultyTable::kFaultLines + 1);
  EXPECT_TRUE(log.Contains("4990 more faulty lines were left out (5000 in all)"));
  for (const vq::LogEntry& e : log.entries()) EXPECT_LT(e.text.size(), 200u) << "a faulty cell is shown cut short";
}

TEST(DifficultyTable, TheGamesOwnTableRampsUpWaveAfterWave) {
  std::ifstream file(VELQUOR_SOURCE_DIR "/assets/difficulty.csv");
  // Stops at once if the file cannot be opened; otherwise an empty text would be parsed and the
  // failures would point at the table instead.
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  vq::Log log("test");
  log.SetEcho(false);
  const DifficultyTable table = DifficultyTable::Parse(text.str(), log);
  EXPECT_EQ(log.Count(vq::LogLevel::Error), 0u);
  // The loop compares pairs, so a table with fewer than two lines would pass it without checking
  // anything.
  ASSERT_GE(table.waveLines(), 10);
  for (int k = 2; k <= table.waveLines(); ++k) {
    const DifficultyLine& a = table.Line(k - 1);
    const DifficultyLine& b = table.Line(k);
    EXPECT_GT(b.amount, a.amount) << "wave " << k;
    EXPECT_GT(b.babyHealth, a.babyHealth) << "wave " << k;
    EXPECT_GT(b.giantHealth, a.giantHealth) << "wave " << k;
    // Speed may stay level from one wave to the next, whereas the amount and the two health values
    // must rise every time. Baby speed, giant speed and normal health are not compared.
    EXPECT_GE(b.normalSpeed, a.normalSpeed) << "wave " << k;
  }
}

}  // namespace
}  // namespace velquor
