#pragma once
// The cloud record of the player's progress. Stored as one compact JSON object with
// exactly these members in this order; a member missing on reading keeps the value
// of a new record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

struct SaveData {
  std::string date;  // shown only; nothing parses it
  int money = 0;
  std::vector<std::string> unlockedSkins;
  std::string selectedSkin;
  int unlockedUpgrades = 0;
  std::string playerName;

  std::string ToJson() const;
  // The record in `text`, or nothing (with the reason in `problem`) when the text is
  // not such a record: not JSON, not an object, a member of the wrong kind, or money
  // below zero.
  static std::optional<SaveData> FromJson(std::string_view text, std::string& problem);
};

}  // namespace velquor
