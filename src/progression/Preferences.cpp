/*
 * Reads and writes the stored preferences through typed keys, each of which carries its name, type
 * and the source of its default. The public methods assert that the key fits the call, then pass
 * its name to the store. Reads go through ReadInt or ReadString, which also notice a stored value
 * of the wrong type, warn about it and fall back to the default without changing what is stored.
 */
#include "progression/Preferences.hpp"

#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"

namespace velquor {

namespace {
// Used by the checks of our own calls (compiled out of release builds).
[[maybe_unused]] bool IsNumber(const PreferenceKey& key) {
  return key.type == PreferenceType::Int || key.type == PreferenceType::YesNo;
}
}  // namespace

std::string prefs::SkinBoughtKey(std::string_view skinName) {
  std::string key(skinName);
  key += kSkinIsBought.name;
  return key;
}

Preferences& Preferences::Of(vq::Device& device) { return device.Get<Preferences>(); }
Preferences& Preferences::Current() { return Of(vq::Device::Current()); }

void Preferences::WarnWrongType(std::string_view name, std::string_view expected) {
  // Each name is reported once per Preferences object, however often it is read, so a value polled
  // every frame does not flood the log.
  if (warned_.find(name) != warned_.end()) return;
  warned_.emplace(name);
  device_.log().Warning(
      "Preferences: \"{}\" holds something other than {}; its default is used (the stored value is kept)", name,
      expected);
}

// With a default of 0, stored text answers 0 and then, asked with ~0, answers -1: both defaults
// came back, so the type is wrong. A stored 0 answers 0 both times and gives no warning. The
// second read happens only when the first equals the default.
int Preferences::ReadInt(std::string_view name, int defaultValue) {
  vq::PreferencesStore& store = vq::PreferencesStore::Of(device_);
  const int value = store.GetInt(name, defaultValue);
  // The store answers a key of another type with the default it is given: two
  // different defaults coming back unchanged tell a stored value of the wrong type
  // from a stored number that happens to equal the default.
  if (value == defaultValue && store.HasKey(name) && store.GetInt(name, ~defaultValue) == ~defaultValue)
    WarnWrongType(name, "a number");
  return value;
}

std::string Preferences::ReadString(std::string_view name, std::string_view defaultValue) {
  vq::PreferencesStore& store = vq::PreferencesStore::Of(device_);
  std::string value = store.GetString(name, defaultValue);
  if (value == defaultValue && store.HasKey(name)) {
    // The same test for text: a default of "Player" is tried again as "Player?", and only a value
    // that is not text returns both.
    const std::string other = std::string(defaultValue) + "?";
    if (store.GetString(name, other) == other) WarnWrongType(name, "text");
  }
  return value;
}

int Preferences::GetInt(const PreferenceKey& key) {
  VQ_ASSERT(IsNumber(key) && key.defaultFrom == PreferenceDefault::Fixed, "\"{}\" has no fixed number default",
            key.name);
  return ReadInt(key.name, key.defaultNumber);
}

// For keys whose default is the starting balance, which the caller supplies; the overload above
// serves keys with a fixed default.
int Preferences::GetInt(const PreferenceKey& key, int defaultValue) {
  VQ_ASSERT(IsNumber(key) && key.defaultFrom == PreferenceDefault::WalletStart,
            "\"{}\" takes its table default; read it without one", key.name);
  return ReadInt(key.name, defaultValue);
}

bool Preferences::GetYesNo(const PreferenceKey& key) {
  VQ_ASSERT(key.type == PreferenceType::YesNo && key.defaultFrom == PreferenceDefault::Fixed,
            "\"{}\" is not a yes/no key with a fixed default", key.name);
  // Only 1 means yes; any other stored number reads as no.
  return ReadInt(key.name, key.defaultNumber) == 1;
}

// A skin with nothing stored is owned exactly when it is free; a stored value overrides that.
bool Preferences::IsSkinBought(std::string_view skinName, bool isFree) {
  return ReadInt(prefs::SkinBoughtKey(skinName), isFree ? 1 : 0) == 1;
}

void Preferences::SetSkinBought(std::string_view skinName, bool bought) {
  vq::PreferencesStore::Of(device_).SetInt(prefs::SkinBoughtKey(skinName), bought ? 1 : 0);
}

std::string Preferences::GetString(const PreferenceKey& key) {
  VQ_ASSERT(!IsNumber(key) && key.defaultFrom != PreferenceDefault::WalletStart, "\"{}\" is not a text key", key.name);
  return ReadString(key.name, key.defaultText);
}

void Preferences::SetInt(const PreferenceKey& key, int value) {
  // Ownership keys are refused because their full name depends on the skin; SetSkinBought builds
  // it.
  VQ_ASSERT(IsNumber(key) && key.defaultFrom != PreferenceDefault::SkinIsFree, "\"{}\" is not a number key", key.name);
  vq::PreferencesStore::Of(device_).SetInt(key.name, value);
}

void Preferences::SetString(const PreferenceKey& key, std::string_view value) {
  VQ_ASSERT(!IsNumber(key), "\"{}\" is not a text key", key.name);
  vq::PreferencesStore::Of(device_).SetString(key.name, value);
}

bool Preferences::HasKey(const PreferenceKey& key) { return vq::PreferencesStore::Of(device_).HasKey(key.name); }

}  // namespace velquor
