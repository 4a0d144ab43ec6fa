/*
 * Turns a locale code or language name into one of a fixed set of English language names.
 * SystemLanguage::Name passes either its override or the first usable environment variable to
 * LanguageFromLocale, so both accept the same spellings. Anything not recognised ends as
 * "Unknown".
 */
#include "platform/device/SystemLanguage.hpp"

#include <array>
#include <cctype>
#include <cstdlib>

#include "platform/runtime/Device.hpp"

namespace vq {

namespace {

struct LanguageCode {
  std::string_view code;  // ISO 639-1
  std::string_view name;
};

constexpr std::array<LanguageCode, 30> kLanguages = {{
    {"af", "Afrikaans"}, {"ar", "Arabic"},  {"ca", "Catalan"},    {"cs", "Czech"},     {"da", "Danish"},
    {"de", "German"},    {"el", "Greek"},   {"en", "English"},    {"es", "Spanish"},   {"eu", "Basque"},
    {"fi", "Finnish"},   {"fr", "French"},  {"he", "Hebrew"},     {"hu", "Hungarian"}, {"id", "Indonesian"},
    {"is", "Icelandic"}, {"it", "Italian"}, {"ja", "Japanese"},   {"ko", "Korean"},    {"nl", "Dutch"},
    {"no", "Norwegian"}, {"pl", "Polish"},  {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},
    {"sv", "Swedish"},   {"th", "Thai"},    {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"zh", "Chinese"},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes,
  // hence the unsigned cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise, so the name is
    // copied first.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::string LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier], or "es-MX", or a plain name.
  const std::size_t end = locale.find_first_of("_-.@");
  // "es_ES.UTF-8" is cut at index 2 and leaves "es"; with no separator, end is npos and the whole
  // text is kept.
  const std::string language = Lower(locale.substr(0, end));
  if (language.empty()) return "Unknown";
  if (language == "c" || language == "posix") return "English";
  // The two written forms of Norwegian have their own codes, while the table lists only "no".
  if (language == "nb" || language == "nn") return "Norwegian";
  for (const LanguageCode& entry : kLanguages)
    if (language == entry.code || language == Lower(entry.name)) return std::string(entry.name);
  return "Unknown";
}

std::string LanguageFromEnvironment(const EnvironmentLookup& environment) {
  for (std::string_view variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = environment(variable);
    if (!value) continue;
    std::string_view first = *value;
    first = first.substr(0, first.find(':'));  // LANGUAGE lists preferences
    // The first non-empty entry decides even when it is not recognised: LANGUAGE=xx gives
    // "Unknown" although LANG may be es_ES.
    if (!first.empty()) return LanguageFromLocale(first);
  }
  return "Unknown";
}

SystemLanguage& SystemLanguage::Current() { return Device::Current().Get<SystemLanguage>(); }
SystemLanguage& SystemLanguage::Of(Device& device) { return device.Get<SystemLanguage>(); }

std::string SystemLanguage::Name() const {
  if (!override_.empty()) return LanguageFromLocale(override_);
  return LanguageFromEnvironment(environment_ ? environment_ : ProcessEnvironment());
}

}  // namespace vq
