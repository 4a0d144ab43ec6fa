#pragma once
// Text that came from another device (a player's name, a game's name, a version):
// made whole before it is kept, and harmless before it is printed.
//
//   ValidUtf8("Ana\xff")          == "Ana\uFFFD"   (each broken sequence becomes U+FFFD)
//   ValidUtf8("Añadir", 3)        == "Aña"         (cut at a character boundary)
//   EscapeForTerminal("a\nb\x1b") == "a\\nb\\x1B"  (nothing a terminal acts on)
#include <cstddef>
#include <string>
#include <string_view>

namespace vq {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// `text` as valid UTF-8: every sequence that is not (a stray or missing continuation
// byte, an overlong form, a surrogate, a value beyond U+10FFFF) is replaced by one
// U+FFFD per maximal broken part. At most `maxCharacters` characters (code points) are
// kept, so a long text costs no more than the part that is kept.
std::string ValidUtf8(std::string_view text, std::size_t maxCharacters = std::string_view::npos);

// Characters (code points) in valid UTF-8 `text`.
std::size_t CountCharacters(std::string_view text);

// `text` fit for a log line, a report row or a terminal: control characters (C0, DEL
// and C1), line and paragraph separators and the bidirectional overrides and isolates
// are written as escapes (\n, \r, \t, \xHH, \uHHHH), the backslash as \\, and bytes
// that are not UTF-8 as \xHH. So peer text can neither start a new line nor move the
// cursor, recolour the terminal or reorder what follows it. Other text is unchanged.
std::string EscapeForTerminal(std::string_view text);

// False when EscapeForTerminal certainly leaves `text` as it is (ASCII without control
// characters or backslashes): a quick test for the common case.
bool NeedsEscaping(std::string_view text);

}  // namespace vq
