#pragma once
// The language a device is set to, as an English language name ("Spanish",
// "English", "French", ...; "Unknown" when it cannot be told).
//
// On a desktop it comes from the POSIX locale environment, in the C library's order:
// the first entry of LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES and
// LANG; the first one set and not empty wins. "C" and "POSIX" are English. A device
// may override it (the app's --language flag) with a name or a locale code.
// The environment is an input so that tests can give any.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vq {

class Device;

// Reads one environment variable; absent when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
EnvironmentLookup ProcessEnvironment();

// "es_ES.UTF-8", "es", "es-MX", "Spanish", "spanish" -> "Spanish"; "C" -> "English".
std::string LanguageFromLocale(std::string_view locale);
std::string LanguageFromEnvironment(const EnvironmentLookup& environment);

class SystemLanguage {
 public:
  static SystemLanguage& Current();
  static SystemLanguage& Of(Device& device);

  // The device's language, read afresh on every call (the override, else the
  // environment).
  std::string Name() const;

  // A language name or locale code; an empty value removes the override.
  void SetOverride(std::string languageOrLocale) { override_ = std::move(languageOrLocale); }
  void SetEnvironment(EnvironmentLookup environment) { environment_ = std::move(environment); }

 private:
  std::string override_;
  EnvironmentLookup environment_;  // unset: the process environment
};

}  // namespace vq
