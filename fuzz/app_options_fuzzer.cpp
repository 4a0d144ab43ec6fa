// Fuzzes the command line: the input, split at NUL bytes, is the program's arguments.
// Parsing never crashes; options it accepts without an error are within their ranges,
// and an address it accepts has a host and a usable port and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppOptions.hpp"
#include "platform/net/NetworkTypes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"velquor"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const auto options = velquor::app::ParseCommandLine(static_cast<int>(words.size()), argv.data());
  // Any single word may come in as an address too (the join box and --join both take one).
  if (const auto address = vq::ParseNetAddress(words.back())) {
    if (address->port == 0 || address->host.empty() || address->host.size() > 255) std::abort();
    const auto again = vq::ParseNetAddress(address->ToString());
    if (!again || again->host != address->host || again->port != address->port) std::abort();
  }
  if (!options.errors.empty()) return 0;
  if (options.hostPlayers && (*options.hostPlayers < 1 || *options.hostPlayers > 4)) std::abort();
  if (options.port < 1 || options.port > 65535) std::abort();
  if (!(options.frameTime > 0.0f && options.frameTime < 1.0f)) std::abort();
  if (options.seconds && !(*options.seconds >= 0.0)) std::abort();
  if (options.frames && *options.frames < 0) std::abort();
  return 0;
}
