// Text from other devices: made valid UTF-8 (and cut at a character boundary) before
// it is kept, and escaped before it reaches a log line or a terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Log.hpp"
#include "platform/runtime/PeerText.hpp"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(PeerText, ValidUtf8ReplacesEachBrokenPartAndKeepsEveryValidCharacter) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain ASCII", "Ana", "Ana"},
      {"two, three and four bytes", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x9A\x97",
       "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x9A\x97"},
      {"a stray continuation byte", "a\x80z", "a" + kReplacement + "z"},
      {"a lead no sequence has", "a\xFFz", "a" + kReplacement + "z"},
      {"an overlong slash", "\xC0\xAF", kReplacement + kReplacement},
      {"an overlong three-byte form", "\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
      {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
      // A sequence cut short is one broken part, and the byte that cut it is read again.
      {"a sequence cut short by a letter", "\xE2\x82z", kReplacement + "z"},
      {"a sequence cut short by the end", "ok\xF0\x9F\x9A", "ok" + kReplacement},
      {"a zero byte is a character", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vq::ValidUtf8(c.in), c.out);
  }
}

TEST(PeerText, ValidUtf8KeepsAtMostTheCharactersAskedForCutAtABoundary) {
  EXPECT_EQ(vq::ValidUtf8("A\xC3\xB1"
                          "adir",
                          3),
            "A\xC3\xB1"
            "a");
  EXPECT_EQ(vq::ValidUtf8("\xF0\x9F\x9A\x97\xF0\x9F\x9A\x97", 1), "\xF0\x9F\x9A\x97");
  // A broken part counts as the one character that replaces it.
  EXPECT_EQ(vq::ValidUtf8("\xFF\xFF\xFFxyz", 2), kReplacement + kReplacement);
  // However long the text, only the part kept is looked at.
  const std::string huge(32767, '\xFF');
  const std::string kept = vq::ValidUtf8(huge, 24);
  EXPECT_EQ(vq::CountCharacters(kept), 24u);
  EXPECT_EQ(kept.size(), 24u * kReplacement.size());
}

TEST(PeerText, EscapingLeavesNothingATerminalActsOn) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text is unchanged", "Mallory kills=3", "Mallory kills=3"},
      {"letters of any script are unchanged", "Zo\xC3\xAB \xE6\x9D\xB1", "Zo\xC3\xAB \xE6\x9D\xB1"},
      {"a line feed cannot start a row", "Mallory\nMallory kills=999", "Mallory\\nMallory kills=999"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"an escape sequence", "\x1B[2J\x1B]0;pwned\x07", "\\x1B[2J\\x1B]0;pwned\\x07"},
      {"delete", "a\x7F", "a\\x7F"},
      {"a C1 control (NEL)", "a\xC2\x85z", "a\\u0085z"},
      {"the C1 escape (CSI)",
       "\xC2\x9B"
       "31m",
       "\\u009B31m"},
      {"a line separator", "a\xE2\x80\xA8z", "a\\u2028z"},
      {"a right-to-left override", "txt\xE2\x80\xAEgpj", "txt\\u202Egpj"},
      {"an isolate", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
      {"a backslash is doubled, so escapes cannot be forged", "a\\nb", "a\\\\nb"},
      {"bytes that are not UTF-8", "a\xFF\xC3", "a\\xFF\\xC3"},
      {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vq::EscapeForTerminal(c.in), c.out);
    // The quick test never lets through a text that escaping would change.
    if (c.in != c.out) {
      EXPECT_TRUE(vq::NeedsEscaping(c.in));
    }
  }
}

TEST(PeerText, EveryLogLineIsOneEscapedLine) {
  vq::Log log("test");
  log.SetEcho(false);
  log.Warning("a name: {}", std::string("Mallory\n[host] [warning] forged\x1B[31m"));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries().back().text, "a name: Mallory\\n[host] [warning] forged\\x1B[31m");
  log.Info("plain {}", "line");
  EXPECT_EQ(log.entries().back().text, "plain line");
}

}  // namespace
