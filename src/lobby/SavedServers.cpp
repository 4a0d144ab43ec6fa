/*
 * Keeps the player's saved servers as two parallel lists, names and addresses, and converts them
 * to and from JSON. Entry i of one list belongs to entry i of the other, so each change touches
 * both, and reading refuses lists of unequal length.
 */
#include "lobby/SavedServers.hpp"

#include <nlohmann/json.hpp>

#include "platform/runtime/Assert.hpp"

namespace velquor {

using Json = nlohmann::ordered_json;

std::string SavedServers::ToJson() const {
  Json record = Json::object();
  record["serversName"] = serversName;
  record["ips"] = ips;
  // Writes a single line, replacing invalid UTF-8 in a name; the library's default would throw
  // instead.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<SavedServers> SavedServers::FromJson(std::string_view text, std::string& problem) {
  // Exceptions are turned off here, so bad text comes back as a discarded value.
  const Json record = Json::parse(text, nullptr, false);
  if (record.is_discarded()) {
    problem = "not valid JSON";
    return std::nullopt;
  }
  if (!record.is_object()) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  SavedServers servers;
  auto readList = [&](const char* member, std::vector<std::string>& out) {
    const auto it = record.find(member);
    // A missing list counts as empty: an empty object loads as no servers, but two names without
    // \"ips\" fail the length check below.
    if (it == record.end()) return true;
    if (!it->is_array()) return false;
    for (const Json& item : *it) {
      if (!item.is_string()) return false;
      out.push_back(item.get<std::string>());
    }
    return true;
  };
  if (!readList("serversName", servers.serversName) || !readList("ips", servers.ips)) {
    problem = "\"serversName\" and \"ips\" must be lists of strings";
    return std::nullopt;
  }
  if (servers.serversName.size() != servers.ips.size()) {
    problem = "the lists of names and addresses differ in length";
    return std::nullopt;
  }
  return servers;
}

void SavedServers::Add(std::string name, std::string ip) {
  serversName.push_back(std::move(name));
  ips.push_back(std::move(ip));
}

void SavedServers::Set(std::size_t index, std::string name, std::string ip) {
  VQ_ASSERT(index < size(), "saved server {} of {}", index, size());
  serversName[index] = std::move(name);
  ips[index] = std::move(ip);
}

void SavedServers::Remove(std::size_t index) {
  VQ_ASSERT(index < size(), "saved server {} of {}", index, size());
  // Later entries move down by one: after removing index 1, the old index 2 is found at 1.
  serversName.erase(serversName.begin() + static_cast<std::ptrdiff_t>(index));
  ips.erase(ips.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace velquor
