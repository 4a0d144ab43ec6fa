/*
 * Checks how a text ID becomes Spanish or English text. The device's language comes from an
 * override or the locale variables, the table's header turns that language into a column, and the
 * ID picks the row. The fixture feeds LanguageManager a small table and a made-up environment, so
 * results don't depend on the locale of the machine running the tests. An ID or a cell that can't
 * be found reads as empty text with a warning, so the game carries on. The last test runs the
 * game's own table through the same path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/device/Assets.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Text.hpp"
#include "progression/GetTranslate.hpp"
#include "progression/LanguageManager.hpp"
#include "support/TempFolder.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace velquor {
namespace {

using Environment = std::map<std::string, std::string>;

// The returned function owns its copy of the map, so it can be kept by the device after the
// caller's map is gone. A name that isn't in the map gives nullopt, which is different from a
// variable set to an empty text.
vq::EnvironmentLookup Fake(Environment env) {
  return [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// Each odd row serves a test: popup_gv ends its texts in a space that must survive, Menu_Wait
// differs from menu_wait only in case, and short stops before its Spanish cell.
const char* const kTable =
    "ID;English;Spanish\n"
    "menu_wait;Waiting for players;Esperando jugadores\n"
    "popup_gv;Your game version: ;Tu versión del juego: \n"
    "Menu_Wait;Capitalised;Con mayúscula\n"
    "short;Only English\n";

// The scope is declared after the device, so it is made later and ends earlier. It makes the
// device current for calls that take none, such as LanguageManager::Translate and Instance.
class LanguageManagerTest : public ::testing::Test {
 protected:
  vq::Device dev{"phone"};
  vq::Device::Scope scope{dev};

  // The environment is set before the manager exists, and by default it is British English so that
  // a test which doesn't care about language gets English.
  LanguageManager& MakeManager(std::string table, Environment env = {{"LANG", "en_GB.UTF-8"}}) {
    vq::SystemLanguage::Of(dev).SetEnvironment(Fake(std::move(env)));
    vq::GameObject& o = dev.CreateObject("LanguageManager");
    dev.BeginBuild();  // the scene sets the table before the manager wakes
    LanguageManager& m = o.AddComponent<LanguageManager>();
    m.fileContent = std::move(table);
    dev.EndBuild();
    return m;
  }
  // Wants a warning with exactly this text, so a message with anything added, or one logged at
  // another level, doesn't count.
  bool Warned(const std::string& text) {
    for (const auto& e : dev.log().entries())
      if (e.level == vq::LogLevel::Warning && e.text == text) return true;
    return false;
  }
};

// LC_ALL beats LC_MESSAGES, which beats LANG, and a LANGUAGE list beats LANG with its first entry.
// In the fourth case LC_ALL says es_AR, so the answer is Spanish though the other two name French
// and English. The region, encoding and modifier are ignored, C means English, and an unknown code
// or no variable at all gives Unknown.
TEST(SystemLanguageTest, ReadsTheLocaleEnvironmentInTheCLibrarysOrder) {
  const struct {
    Environment env;
    const char* language;
  } cases[] = {
      {{{"LANG", "es_ES.UTF-8"}}, "Spanish"},
      {{{"LANG", "fr_FR.UTF-8"}}, "French"},
      {{{"LANG", "es_MX"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "German"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "es_AR.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "Spanish"},
      {{{"LANG", "fr_FR"}, {"LANGUAGE", "es:en"}}, "Spanish"},
      {{{"LANG", "es_ES"}, {"LANGUAGE", ""}}, "Spanish"},  // an empty LANGUAGE does not count
      {{{"LANG", "C"}}, "English"},
      {{{"LANG", "pt_BR@euro"}}, "Portuguese"},
      {{{"LANG", "xx_YY"}}, "Unknown"},
      {{}, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(vq::LanguageFromEnvironment(Fake(c.env)), c.language) << c.language;

  vq::Device dev;
  auto& language = vq::SystemLanguage::Of(dev);
  language.SetEnvironment(Fake({{"LANG", "fr_FR"}}));
  // An override may be a language's name in either case, a bare code or a code with a region, and
  // it wins over the French environment.
  for (const char* flag : {"Spanish", "es", "es-ES", "spanish"}) {
    language.SetOverride(flag);
    EXPECT_EQ(language.Name(), "Spanish") << flag;
  }
  language.SetOverride("");
  EXPECT_EQ(language.Name(), "French");
}

TEST_F(LanguageManagerTest, AnswersInSpanishOnSpanishDevicesAndInEnglishOtherwise) {
  LanguageManager& m = MakeManager(kTable, {{"LANG", "es_ES.UTF-8"}});
  EXPECT_EQ(m.GetTranslation("menu_wait"), "Esperando jugadores");
  vq::SystemLanguage::Of(dev).SetEnvironment(Fake({{"LANG", "fr_FR.UTF-8"}}));  // read at every lookup
  EXPECT_EQ(m.GetTranslation("menu_wait"), "Waiting for players");
  // The override wins over the French environment that was just set, and the static Translate has
  // to reach the same manager that m refers to.
  vq::SystemLanguage::Of(dev).SetOverride("es");
  EXPECT_EQ(LanguageManager::Translate("menu_wait"), "Esperando jugadores");
}

TEST_F(LanguageManagerTest, LooksIdsUpExactlyAndKeepsTheCellsAsWritten) {
  LanguageManager& m = MakeManager(kTable);
  EXPECT_EQ(m.GetTranslation("ID"), "English");  // the header is a row like the others
  EXPECT_EQ(m.GetTranslation("popup_gv"), "Your game version: ");
  EXPECT_EQ(m.GetTranslation("Menu_Wait"), "Capitalised");
  EXPECT_EQ(m.GetTranslation("menu_wait"), "Waiting for players");

  // Differs from both menu_wait and Menu_Wait only in case, and must match neither.
  EXPECT_EQ(m.GetTranslation("MENU_WAIT"), "");
  EXPECT_TRUE(Warned("\"MENU_WAIT\" is a invalid ID"));
  EXPECT_EQ(m.GetTranslation(""), "");
  EXPECT_TRUE(Warned("\"\" is a invalid ID"));
}

TEST_F(LanguageManagerTest, ReadsCrLfAndBlankLinesLikeLf) {
  // The table opens with a blank line and mixes both line endings, so the header has to be the
  // first line with content, not simply the first line.
  LanguageManager& m = MakeManager(
      "\r\nID;English;Spanish\r\n\r\nmenu_wait;Waiting for players;Esperando jugadores\r\n\n\r\n"
      "popup_gv;Your game version: ;Tu versión del juego: \r\n",
      {{"LANG", "es_ES"}});
  EXPECT_EQ(m.GetTranslation("menu_wait"), "Esperando jugadores");
  EXPECT_EQ(m.GetTranslation("popup_gv"), "Tu versión del juego: ");
  // A carriage return left on the header's last cell would make it differ from "Spanish", and the
  // lookup would fall back to column 1.
  EXPECT_EQ(m.GetLanguageIndex("Spanish"), 2);
  // Blank lines must be skipped silently, not taken for rows with missing cells.
  EXPECT_EQ(dev.log().Count(vq::LogLevel::Warning), 0u);
}

TEST_F(LanguageManagerTest, ATableSavedWithAByteOrderMarkReadsAsWithout) {
  // The process number in the name keeps test processes that run at the same time out of each
  // other's folder.
  const std::filesystem::path folder = vqtest::TestRunFolder() / ("velquor-bom-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is closed and complete by the end of this statement,
  // before it is read.
  std::ofstream(folder / "table.csv", std::ios::binary) << "\xEF\xBB\xBF" << kTable;
  vq::Assets::Of(dev).SetRoot(folder);
  const auto text = vq::Assets::Of(dev).ReadText("table.csv");
  // Removed before the assertion, which would otherwise leave the folder behind when it fails.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(text);
  LanguageManager& m = MakeManager(*text);
  EXPECT_EQ(m.GetTranslation("ID"), "English");  // the first cell is "ID", not the mark and "ID"
  EXPECT_EQ(m.GetTranslation("menu_wait"), "Waiting for players");
}

TEST_F(LanguageManagerTest, AnIdLookedUpAgainAndAgainIsReportedOnce) {
  LanguageManager& m = MakeManager(kTable);
  // Stands for ten seconds of a label asking at 60 frames a second. Each lookup still answers with
  // empty text; only the warning is held back after the first.
  for (int frame = 0; frame < 600; ++frame) EXPECT_EQ(m.GetTranslation("menu_gone"), "");
  EXPECT_EQ(dev.log().Count(vq::LogLevel::Warning), 1u);
  EXPECT_TRUE(Warned("\"menu_gone\" is a invalid ID"));
}

// A table file past the size limit (or one that never ends) is refused with one line
// before it is read whole; the game goes on as with a table that has no row, every
// ID reading as "".
TEST_F(LanguageManagerTest, ATableOverTheSizeLimitIsRefusedAndEveryIdReadsEmpty) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velquor-huge-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "huge.csv", std::ios::binary) << kTable; }
  // The braces above close the stream so the table is on disk before the file is stretched. 100 x
  // 1024 KB gives the 102400 KB that the message must name.
  std::filesystem::resize_file(folder / "huge.csv", 100u * 1024 * 1024);  // 100 MB, sparse
  vq::Assets::Of(dev).SetRoot(folder);
  EXPECT_FALSE(vq::Assets::Of(dev).ReadText("huge.csv"));
  EXPECT_EQ(dev.log().Count(vq::LogLevel::Error), 1u);
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Error, "is refused: its 102400 KB are more than the 1024 KB"));
  std::filesystem::remove_all(folder);
  // A file that never ends is read no further than the limit.
  vq::Assets::Of(dev).SetRoot("/dev");
  // A device file has no useful size to check beforehand, so this refusal has to come from
  // counting what is read. That is why its message says "holds more than" and gives no total.
  EXPECT_FALSE(vq::Assets::Of(dev).ReadText("zero"));
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Error, "is refused: it holds more than the 1024 KB"));
  LanguageManager& m = MakeManager(vq::Assets::Of(dev).ReadText("zero").value_or(""));
  EXPECT_EQ(m.GetTranslation("menu_wait"), "");
}

TEST_F(LanguageManagerTest, AShortRowGivesTheEmptyTextAndAWarning) {
  LanguageManager& m = MakeManager(kTable, {{"LANG", "es_ES"}});
  // A missing Spanish cell is not replaced by the English text; the player sees nothing and the
  // warning names the ID and language.
  EXPECT_EQ(m.GetTranslation("short"), "");
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Warning, "\"short\" has no Spanish text"));
  // The same row answers normally once the language is one it has a cell for.
  vq::SystemLanguage::Of(dev).SetOverride("English");
  EXPECT_EQ(m.GetTranslation("short"), "Only English");
}

// Labels look their text up every frame it may change (the wave banner as it grows):
// a lookup costs no allocation but its answer's, when too long to sit in the string.
TEST_F(LanguageManagerTest, ALookupAllocatesOnlyALongAnswer) {
  LanguageManager& m = MakeManager(kTable);
  // The last column is the number of allocations for a repeated lookup. "Only English" has 12
  // characters and fits in the 15 that libstdc++ keeps inside the string, while "Esperando
  // jugadores" has 19 and needs one block.
  const struct {
    const char* id;
    const char* language;
    const char* text;
    long allocations;
  } cases[] = {
      {"short", "English", "Only English", 0},
      {"ID", "Spanish", "Spanish", 0},  // the header's own row
      {"menu_wait", "Spanish", "Esperando jugadores", 1},
      {"short", "Spanish", "", 0},  // no cell (warned at the first lookup, below)
  };
  for (const auto& c : cases) {
    vq::SystemLanguage::Of(dev).SetOverride(c.language);
    // This first lookup is left out of the count on purpose: for the row without a cell it writes
    // the warning, which allocates, and the counted lookup then finds it already reported.
    EXPECT_EQ(m.GetTranslation(c.id), c.text) << c.id;
    // Only the lookup stands between the two readings of the counter, so the difference belongs to
    // it alone.
    const long before = vqtest::AllocationCount();
    const std::string text = m.GetTranslation(c.id);
    EXPECT_EQ(vqtest::AllocationCount() - before, c.allocations) << c.id << " in " << c.language;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(LanguageManagerTest, AHeaderWithoutTheLanguageUsesTheFirstLanguageColumn) {
  // Spanish is not in the header, so column 1 answers whatever its language is, here German. A
  // language that is in the header still gets its own column.
  LanguageManager& m = MakeManager("ID;Deutsch;Français\nmenu_wait;Warten;Attente\n", {{"LANG", "es_ES"}});
  EXPECT_EQ(m.GetLanguageIndex("Spanish"), 1);
  EXPECT_EQ(m.GetTranslation("menu_wait"), "Warten");
  EXPECT_EQ(m.GetLanguageIndex("Français"), 2);
}

TEST_F(LanguageManagerTest, TheFirstManagerStaysAcrossLoadsAndLaterOnesGo) {
  // The scene builds nothing, so a manager found after the load can only be one that survived it.
  dev.scenes().Register("Menu", [](vq::Device&) {});
  LanguageManager& first = MakeManager(kTable);
  // The second manager has a different text for the same ID, so the last check shows that its
  // table did not replace the first one's.
  LanguageManager& second = MakeManager("ID;English;Spanish\nmenu_wait;Other;Otro\n");
  EXPECT_TRUE(second.destroyed());
  dev.scenes().Load("Menu");
  ASSERT_EQ(LanguageManager::Instance().get(), &first);
  EXPECT_EQ(first.GetTranslation("menu_wait"), "Waiting for players");
}

TEST_F(LanguageManagerTest, GetTranslateFillsItsLabelOnItsFirstFrameOnly) {
  MakeManager(kTable, {{"LANG", "es_ES"}});
  vq::GameObject& o = dev.CreateObject("label");
  vq::Text& label = o.AddComponent<vq::Text>();
  label.text = "placeholder";
  GetTranslate& translate = o.AddComponent<GetTranslate>();
  translate.iD = "menu_wait";
  translate.text = vq::Ref<vq::Text>(&label);
  // The ID and the label are assigned after the component is added, so they must not be needed
  // before the first frame.
  dev.Step(1 / 60.f);
  EXPECT_EQ(label.text, "Esperando jugadores");
  // If the component wrote its text on every frame, this change would be gone after the next step.
  // Other code can therefore take over the label later.
  label.text = "changed";
  dev.Step(1 / 60.f);
  EXPECT_EQ(label.text, "changed");
}

// Works on the table in the source tree, reached through a path set at build time, and on a device
// of its own, since the fixture's small table would say nothing about the game's.
TEST(TranslationTableTest, TheShippedTableHasEveryTextTheGameLooksUpInBothLanguages) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  vq::Assets::Of(dev).SetRoot(std::string(VELQUOR_SOURCE_DIR) + "/assets");
  const auto table = vq::Assets::Of(dev).ReadText(LanguageManager::kTableAsset);
  ASSERT_TRUE(table);
  vq::GameObject& o = dev.CreateObject("LanguageManager");
  dev.BeginBuild();
  LanguageManager& m = o.AddComponent<LanguageManager>();
  m.fileContent = *table;
  dev.EndBuild();
  // The list is kept by hand: an ID that the game starts to look up is only covered once it is
  // added here.
  for (const char* id : {"menu_round", "menu_reward", "menu_select", "menu_selected", "menu_connect", "menu_connected",
                         "cloudinfo_date", "menu_name", "cloudinfo_coins", "cloudinfo_skins", "menu_players",
                         "menu_searching", "menu_wait", "popup_gv", "popup_ttct"}) {
    for (const char* language : {"en_GB", "es_ES"}) {
      vq::SystemLanguage::Of(dev).SetOverride(language);
      EXPECT_NE(m.GetTranslation(id), "") << id << " in " << language;
    }
  }
  // Catches what an empty answer alone doesn't explain: an unknown ID or a row without its cell
  // would have left a warning.
  EXPECT_EQ(dev.log().Count(vq::LogLevel::Warning), 0u);
  // The version popup is built as text + version, so its texts end in a space.
  EXPECT_EQ(m.GetTranslation("popup_gv").back(), ' ');
  // The loop above ended on es_ES, so the two checks for the space read the Spanish texts.
  EXPECT_EQ(m.GetTranslation("popup_ttct").back(), ' ');
}

}  // namespace
}  // namespace velquor
