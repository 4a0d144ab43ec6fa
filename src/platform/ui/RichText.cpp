/*
 * Splits marked-up text into runs of one colour. ParseRichText keeps a stack of open colours, and
 * ParseColour decides whether an opening tag counts. Tags that are not understood stay in the
 * text, so bad markup is shown rather than lost.
 */
#include "platform/ui/RichText.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace vq {

namespace {

struct NamedColour {
  std::string_view name;
  unsigned rgb;
};

// Colours are 0xRRGGBB, and FromRgb makes them opaque. The array's size has to grow with a new
// entry.
constexpr std::array<NamedColour, 23> kNamedColours = {{
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},   {"yellow", 0xffff00},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Zero is a valid digit, so failure needs a negative value.
  return -1;
}

glm::vec4 FromRgb(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The unsigned casts matter: tolower is undefined for negative values other than EOF.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void Append(std::vector<ColouredRun>& runs, std::string_view text, const glm::vec4& colour) {
  if (text.empty()) return;
  // Joins neighbours of equal colour: "a<color=red></color>b" gives one run, "ab".
  if (!runs.empty() && runs.back().colour == colour) {
    runs.back().text.append(text);
    return;
  }
  runs.push_back(ColouredRun{std::string(text), colour});
}

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

}  // namespace

std::optional<glm::vec4> ParseColour(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    // Six or eight digits only; the even count also keeps hex[i + 1] in range.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha stays 1 when only six digits are given.
    std::array<float, 4> channels = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      // "80" becomes 8 * 16 + 0 = 128, about 0.502.
      channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
  }
  for (const NamedColour& named : kNamedColours)
    if (EqualsIgnoreCase(value, named.name)) return FromRgb(named.rgb);
  return std::nullopt;
}

std::vector<ColouredRun> ParseRichText(std::string_view markup, const glm::vec4& baseColour) {
  std::vector<ColouredRun> runs;
  std::vector<glm::vec4> open;  // colours of the open tags, innermost last
  auto current = [&]() -> const glm::vec4& { return open.empty() ? baseColour : open.back(); };
  std::size_t textStart = 0;
  std::size_t i = 0;
  while (i < markup.size()) {
    if (markup[i] != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = markup.substr(i);
    std::size_t tagLength = 0;
    std::optional<glm::vec4> opened;
    bool closes = false;
    // A closing tag with nothing open is plain text, which also keeps pop_back off an empty stack.
    if (EqualsIgnoreCase(rest.substr(0, kClose.size()), kClose) && !open.empty()) {
      tagLength = kClose.size();
      closes = true;
    } else if (EqualsIgnoreCase(rest.substr(0, kOpen.size()), kOpen)) {
      const std::size_t end = rest.find('>');
      // Without a '>' the tag is unfinished and stays text.
      if (end != std::string_view::npos) {
        std::string_view value = rest.substr(kOpen.size(), end - kOpen.size());
        // Strips one pair of quotes; the size check keeps a lone quote from counting as both.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        opened = ParseColour(value);
        if (opened) tagLength = end + 1;
      }
    }
    if (tagLength == 0) {  // not a tag we know: the '<' is plain text
      // textStart stays put, so the '<' goes out with the text around it.
      ++i;
      continue;
    }
    // Flushed before the stack changes, because this text still has the earlier colour.
    Append(runs, markup.substr(textStart, i - textStart), current());
    if (closes)
      open.pop_back();
    else
      open.push_back(*opened);
    i += tagLength;
    textStart = i;
  }
  // The tail keeps the colour of a tag left open.
  Append(runs, markup.substr(textStart), current());
  return runs;
}

}  // namespace vq
