/*
 * Turns text of unknown quality into valid UTF-8 or into a form fit for a terminal. Sequence
 * decodes one character or measures one broken run, and ValidUtf8 and EscapeForTerminal step
 * through the text by the length it reports. The first puts a replacement character for a broken
 * run; the second spells its bytes out in hex. NeedsEscaping spares printable ASCII without
 * backslashes that walk. No state is kept between calls.
 */
#include "platform/runtime/PeerText.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vq {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The sequence starting at text[at]: its length and code point when it is valid UTF-8;
// otherwise length 0 and, in `broken`, the bytes of its maximal broken part (at least 1).
std::size_t Sequence(std::string_view text, std::size_t at, char32_t& codePoint, std::size_t& broken) {
  const auto lead = static_cast<unsigned char>(text[at]);
  broken = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;  // a continuation byte without a lead, or a lead no sequence has
  }
  // Keeps the lead's payload bits. For E2 82 AC the length is 3 and the mask 0x0F, so value goes
  // 0x2, 0x82, 0x20AC.
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= text.size()) {
      broken = k;
      return 0;
    }
    const auto c = static_cast<unsigned char>(text[at + k]);
    const bool fits = k == 1 ? c >= low && c <= high : Continuation(c);
    if (!fits) {
      // The byte that failed is left out of the broken run, because it may start a character
      // itself: in E2 41 only E2 is broken, and 41 is read next as A.
      broken = k;
      return 0;
    }
    value = (value << 6) | (c & 0x3F);
  }
  codePoint = value;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// What a terminal acts on rather than shows.
bool Unprintable(char32_t c) {
  // The last two ranges are bidirectional controls, which can reorder the text around them.
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string ValidUtf8(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  out.reserve(std::min(text.size(), maxCharacters == std::string_view::npos ? text.size() : maxCharacters * 4));
  std::size_t characters = 0;
  // A broken run counts as one character towards the limit, just as a valid sequence does, and the
  // cut never falls inside a sequence.
  for (std::size_t at = 0; at < text.size() && characters < maxCharacters; ++characters) {
    char32_t codePoint = 0;
    std::size_t broken = 0;
    if (const std::size_t length = Sequence(text, at, codePoint, broken); length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      AppendUtf8(out, kReplacementCharacter);
      at += broken;
    }
  }
  return out;
}

// Counts the bytes that aren't continuations, which equals the characters in valid UTF-8. In
// broken text it can differ: a lone 0x80 adds nothing here, yet ValidUtf8 makes a character of it.
std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text)
    if (!Continuation(static_cast<unsigned char>(c))) ++count;
  return count;
}

bool NeedsEscaping(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '\\' || c >= 0x80) return true;
  }
  return false;
}

std::string EscapeForTerminal(std::string_view text) {
  if (!NeedsEscaping(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    std::size_t broken = 0;
    const std::size_t length = Sequence(text, at, c, broken);
    if (length == 0) {
      for (std::size_t k = 0; k < broken; ++k)
        out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[at + k]));
      at += broken;
      continue;
    }
    if (c == '\\') {
      // Doubled so that a backslash in the text can't pass for the start of an escape written
      // here.
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x80 && Unprintable(c)) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned>(c));
    } else if (Unprintable(c)) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace vq
