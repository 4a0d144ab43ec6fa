/*
 * Turns a progress record into compact JSON text and back. Writing puts out six members in a fixed
 * order; reading parses without exceptions, then checks each known member's type before taking its
 * value. The first failed check ends the reading with no record and its reason in `problem`. An
 * absent member is no failure: it keeps the value a new SaveData has.
 */
#include "progression/SaveData.hpp"

#include <limits>
#include <nlohmann/json.hpp>

namespace velquor {

namespace {
using Json = nlohmann::ordered_json;

// Succeeds and leaves `out` untouched when the member is absent. 3.0 fails as a fraction,
// 2147483648 as one above the int range.
bool ReadInt(const Json& record, const char* member, int& out, std::string& problem) {
  auto it = record.find(member);
  if (it == record.end()) return true;
  // Parsed integers are held as unsigned or, when negative, signed 64-bit values, so each is
  // compared in its own type: 18446744073709551615 read as signed would be -1 and pass.
  const bool whole = it->is_number_integer() &&
                     (it->is_number_unsigned() ? it->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                               : it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                     it->get<std::int64_t>() <= std::numeric_limits<int>::max());
  if (!whole) {
    problem = std::string("\"") + member + "\" is not a 32-bit whole number";
    return false;
  }
  out = static_cast<int>(it->get<std::int64_t>());
  return true;
}

bool ReadString(const Json& record, const char* member, std::string& out, std::string& problem) {
  auto it = record.find(member);
  if (it == record.end()) return true;
  if (!it->is_string()) {
    problem = std::string("\"") + member + "\" is not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

std::string SaveData::ToJson() const {
  Json record = Json::object();
  record["date"] = date;
  record["money"] = money;
  record["unlockedSkins"] = unlockedSkins;
  record["selectedSkin"] = selectedSkin;
  record["unlockedUpgrades"] = unlockedUpgrades;
  record["playerName"] = playerName;
  // Texts that are not UTF-8 (they cannot come from our own fields, but a name could
  // be anything) are written with replacement characters rather than refused.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<SaveData> SaveData::FromJson(std::string_view text, std::string& problem) {
  const Json record = Json::parse(text.begin(), text.end(), nullptr, false);
  if (record.is_discarded()) {
    problem = "not JSON";
    return std::nullopt;
  }
  if (!record.is_object()) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  SaveData data;
  // The chain stops at the first bad member, so `problem` names that one.
  if (!ReadString(record, "date", data.date, problem) || !ReadInt(record, "money", data.money, problem) ||
      !ReadString(record, "selectedSkin", data.selectedSkin, problem) ||
      !ReadInt(record, "unlockedUpgrades", data.unlockedUpgrades, problem) ||
      !ReadString(record, "playerName", data.playerName, problem))
    return std::nullopt;
  if (data.money < 0) {
    problem = "\"money\" is below zero";
    return std::nullopt;
  }
  if (auto it = record.find("unlockedSkins"); it != record.end()) {
    if (!it->is_array()) {
      problem = "\"unlockedSkins\" is not a list";
      return std::nullopt;
    }
    for (const Json& entry : *it) {
      if (!entry.is_string()) {
        problem = "\"unlockedSkins\" holds something other than names";
        return std::nullopt;
      }
      // Names go in as listed, duplicates included, with no check against the skin list.
      data.unlockedSkins.push_back(entry.get<std::string>());
    }
  }
  return data;
}

}  // namespace velquor
