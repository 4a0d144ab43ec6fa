// Fuzzes the reader of the player's saved servers ("SavedServers" in the preferences,
// which a person or another tool may have edited): it reads without a crash, an
// accepted record has one address per name, and writing it and reading it back gives
// the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lobby/SavedServers.hpp"
#include "platform/runtime/Assert.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto servers = velquor::SavedServers::FromJson(text, problem);
  if (!servers) return 0;
  VQ_ASSERT(servers->serversName.size() == servers->ips.size(), "one address per name");
  // Invalid UTF-8 is replaced when written, so compare the written forms.
  const std::string written = servers->ToJson();
  const auto again = velquor::SavedServers::FromJson(written, problem);
  VQ_ASSERT(again.has_value(), "a written record reads back: {}", problem);
  VQ_ASSERT(again->ToJson() == written, "a record reads back as written");
  return 0;
}
