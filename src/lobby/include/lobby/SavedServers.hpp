#pragma once
// The player's saved servers: names and addresses in two parallel lists (the same
// position is the same server), in the order they were added. Stored under
// "SavedServers" as one compact JSON object, {"serversName":[...],"ips":[...]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

struct SavedServers {
  std::vector<std::string> serversName;
  std::vector<std::string> ips;

  // The compact JSON; text that is not valid UTF-8 is stored with U+FFFD in its place.
  std::string ToJson() const;
  // nullopt, with `problem` set, for text that is not JSON, has the wrong shape or
  // lists of unequal length. A missing member leaves its list empty.
  static std::optional<SavedServers> FromJson(std::string_view text, std::string& problem);

  void Add(std::string name, std::string ip);
  void Set(std::size_t index, std::string name, std::string ip);
  void Remove(std::size_t index);
  std::size_t size() const { return serversName.size(); }
};

}  // namespace velquor
