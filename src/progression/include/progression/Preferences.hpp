#pragma once
// Every key the game keeps in the device's preferences store, with its type and its
// default, in one table; and the only operations the game makes on the store: read an
// int (yes/no values too) with a default, write one, read a string with or without a
// default, write one, and ask whether a key exists.
//
// Yes/no values are stored as 1 or 0 and read as yes only when the stored number is 1.
// Writes go to disk before they return; nothing is ever deleted or flushed.
//
// A stored value of the wrong type for its key (a string where an int belongs) reads as
// the key's default, with one warning per key and run; the stored value is left as it
// is, so the store only ever changes by the game's own writes.
#include <array>
#include <set>
#include <string>
#include <string_view>

namespace vq {
class Device;
}

namespace velquor {

enum class PreferenceType { Int, YesNo, String, Json };

// Where a key's default comes from when it is absent.
enum class PreferenceDefault {
  Fixed,        // the table's number or text
  WalletStart,  // "Money": the wallet's scene-set start amount
  SkinIsFree,   // a skin's "isBought": 1 for a free skin
  Empty,        // a string read without a default: ""
  None,         // read only when the key exists ("SavedServers")
};

struct PreferenceKey {
  std::string_view name;  // for the per-skin key, the suffix after the skin's name
  PreferenceType type;
  PreferenceDefault defaultFrom;
  int defaultNumber = 0;           // Int and YesNo keys with a fixed default
  std::string_view defaultText{};  // String keys with a fixed default
};

namespace prefs {

using enum PreferenceType;
using enum PreferenceDefault;

// clang-format off
inline constexpr std::array<PreferenceKey, 18> kKeys{{
    {"Money",            Int,    WalletStart},
    {"isBought",         YesNo,  SkinIsFree},   // skin name + "isBought", no separator
    {"SelectedSkin",     String, Empty},
    {"PlayerName",       String, Fixed, 0, "Player"},
    {"playerAmount",     Int,    Fixed, 2},     // the menu keeps it within 2 to 4
    {"SavedServers",     Json,   None},
    {"Music",            YesNo,  Fixed, 1},
    {"Sounds",           YesNo,  Fixed, 1},
    {"Shadows",          YesNo,  Fixed, 1},
    {"Vibration",        YesNo,  Fixed, 1},
    {"ScreenShake",      YesNo,  Fixed, 1},
    {"HideJoystick",     YesNo,  Fixed, 0},
    {"Shadow",           YesNo,  Fixed, 0},     // the stand-alone shadow toggle's own key
    {"FirstTime",        YesNo,  Fixed, 1},
    {"CloudSaveEnabled", YesNo,  Fixed, 0},
    // Settings of the program itself: the internet probe's address, and where a LAN
    // search sends its request (comma-separated; the limited and the loopback broadcast).
    {"probe.address",     String, Fixed, 0, "1.1.1.1"},
    {"discovery.targets", String, Fixed, 0, "255.255.255.255,127.255.255.255"},
    // The first match's hint on how to play has been shown (the device's own, not
    // in the cloud record).
    {"HintShown",         YesNo,  Fixed, 0},
}};
// clang-format on

inline constexpr const PreferenceKey& kMoney = kKeys[0];
inline constexpr const PreferenceKey& kSkinIsBought = kKeys[1];
inline constexpr const PreferenceKey& kSelectedSkin = kKeys[2];
inline constexpr const PreferenceKey& kPlayerName = kKeys[3];
inline constexpr const PreferenceKey& kPlayerAmount = kKeys[4];
inline constexpr const PreferenceKey& kSavedServers = kKeys[5];
inline constexpr const PreferenceKey& kMusic = kKeys[6];
inline constexpr const PreferenceKey& kSounds = kKeys[7];
inline constexpr const PreferenceKey& kShadows = kKeys[8];
inline constexpr const PreferenceKey& kVibration = kKeys[9];
inline constexpr const PreferenceKey& kScreenShake = kKeys[10];
inline constexpr const PreferenceKey& kHideJoystick = kKeys[11];
inline constexpr const PreferenceKey& kShadow = kKeys[12];
inline constexpr const PreferenceKey& kFirstTime = kKeys[13];
inline constexpr const PreferenceKey& kCloudSaveEnabled = kKeys[14];
inline constexpr const PreferenceKey& kProbeAddress = kKeys[15];
inline constexpr const PreferenceKey& kDiscoveryTargets = kKeys[16];
inline constexpr const PreferenceKey& kHintShown = kKeys[17];

// The store key of a skin's "isBought" (its identifying name followed by the suffix).
std::string SkinBoughtKey(std::string_view skinName);

}  // namespace prefs

class Preferences {
 public:
  explicit Preferences(vq::Device& device) : device_(device) {}

  // The device's preferences, on its store (opened in the user's data folder on first
  // use unless the app opened it elsewhere).
  static Preferences& Of(vq::Device& device);
  static Preferences& Current();

  // Keys with a fixed default.
  int GetInt(const PreferenceKey& key);
  bool GetYesNo(const PreferenceKey& key);
  std::string GetString(const PreferenceKey& key);
  // "Money", whose default is the wallet's amount.
  int GetInt(const PreferenceKey& key, int defaultValue);
  // A skin's "isBought", whose default is the skin's isFree.
  bool IsSkinBought(std::string_view skinName, bool isFree);
  void SetSkinBought(std::string_view skinName, bool bought);

  void SetInt(const PreferenceKey& key, int value);
  void SetYesNo(const PreferenceKey& key, bool value) { SetInt(key, value ? 1 : 0); }
  void SetString(const PreferenceKey& key, std::string_view value);
  bool HasKey(const PreferenceKey& key);

 private:
  int ReadInt(std::string_view name, int defaultValue);
  std::string ReadString(std::string_view name, std::string_view defaultValue);
  void WarnWrongType(std::string_view name, std::string_view expected);

  vq::Device& device_;
  std::set<std::string, std::less<>> warned_;  // keys already reported as the wrong type
};

}  // namespace velquor
