// The status line's game fields: one row of the table each, shown in the table's
// order, those that mean nothing left out (a client has no capacity, a host no
// rejoin), and every one of them documented in the README's table of fields.
#include "StatusLine.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameTestbed.hpp"

namespace velquor::app {
namespace {

std::vector<std::string> FieldNames(const std::string& line) {
  std::vector<std::string> names;
  static const std::regex field("(?:^| )([a-z_]+)=");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// The table's names without the ones a line leaves out.
std::vector<std::string> TableWithout(const std::set<std::string>& absent) {
  std::vector<std::string> names;
  for (const StatusField& field : StatusFields())
    if (!absent.contains(field.name)) names.push_back(field.name);
  return names;
}

TEST(StatusLine, EachDeviceShowsTheTablesFieldsInOrderAndLeavesOutWhatItLacks) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 2; }));
  bed.StepFrames(5);

  vq::Device::Scope hostScope(bed.host());
  StatusLine host(bed.host(), vqtest::NetTestbed::Net(bed.host()));
  const std::string hostLine = host.Next();
  EXPECT_EQ(FieldNames(hostLine), TableWithout({"connected", "rejoin"})) << hostLine;
  // The host counts its own client among its connections.
  EXPECT_NE(hostLine.find(" role=host capacity=2 connections=2 parked=0 "), std::string::npos) << hostLine;
  EXPECT_NE(hostLine.find(" vehicles=2 "), std::string::npos) << hostLine;

  vq::Device::Scope clientScope(bed.client(0));
  StatusLine client(bed.client(0), vqtest::NetTestbed::Net(bed.client(0)));
  const std::string clientLine = client.Next();
  EXPECT_EQ(FieldNames(clientLine), TableWithout({"capacity", "connections", "parked"})) << clientLine;
  EXPECT_NE(clientLine.find(" role=client connected=yes rejoin=none "), std::string::npos) << clientLine;
  EXPECT_NE(clientLine.find(" drops=- "), std::string::npos) << "the drops are the host's: " << clientLine;
}

TEST(StatusLine, TheTrafficFiguresCountFromThePreviousLine) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 2; }));
  vq::Device::Scope scope(bed.host());
  StatusLine line(bed.host(), vqtest::NetTestbed::Net(bed.host()));
  EXPECT_EQ(line.Next().find(" sent=0B/s "), std::string::npos) << "the match so far";
  EXPECT_NE(line.Next().find(" sent=0B/s received=0B/s "), std::string::npos) << "nothing moved since";
}

TEST(StatusLine, TheReadmeDocumentsEveryField) {
  std::ifstream in(VELQUOR_SOURCE_DIR "/README.md");
  ASSERT_TRUE(in);
  // The names in the first cells of the table that starts at "| field |".
  std::set<std::string> documented;
  std::string row;
  bool inTable = false;
  static const std::regex name("`([a-z_]+)`");
  while (std::getline(in, row)) {
    if (row.rfind("| field |", 0) == 0) inTable = true;
    if (!inTable) continue;
    if (row.rfind("|", 0) != 0) break;
    const std::string cell = row.substr(1, row.find('|', 1) - 1);
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it)
      documented.insert((*it)[1]);
  }
  ASSERT_FALSE(documented.empty()) << "no status table in the README";
  for (const StatusField& field : StatusFields())
    EXPECT_TRUE(documented.contains(field.name)) << field.name << " is not in the README's table of fields";
}

TEST(StatusLine, TheReadmesExampleIsAHostsLineInTheTablesOrder) {
  std::ifstream in(VELQUOR_SOURCE_DIR "/README.md");
  ASSERT_TRUE(in);
  std::string row;
  while (std::getline(in, row) && row.find("prints a status line, for example") == std::string::npos) {
  }
  ASSERT_TRUE(std::getline(in, row)) << "no example status line in the README";
  // The windowed runner's own fields come first, up to its seats.
  const std::size_t game = row.find(" seats=");
  ASSERT_NE(game, std::string::npos) << row;
  EXPECT_EQ(FieldNames(row.substr(row.find(' ', game + 1) + 1)), TableWithout({"connected", "rejoin"})) << row;
}

}  // namespace
}  // namespace velquor::app
