/*
 * Turns address text, with or without the scheme, into a host and port, and an address back into a
 * URI.
 */
#include "platform/net/NetworkTypes.hpp"

#include <charconv>

namespace vq {

std::optional<NetAddress> ParseNetAddress(std::string_view text, std::uint16_t defaultPort) {
  if (text.starts_with(kUriScheme)) text.remove_prefix(kUriScheme.size());
  // One closing slash is allowed, so "host:80/" gives port 80, while "host/a" is refused below.
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  NetAddress address;
  address.port = defaultPort;
  const auto colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view portText = text.substr(colon + 1);
    unsigned value = 0;
    // The number must fill the whole port text: "80x" stops before the end and "host:" has no
    // digits, so neither gives an address.
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535)
      return std::nullopt;
    address.port = static_cast<std::uint16_t>(value);
    text = text.substr(0, colon);
  }
  if (text.empty() || text.size() > 255 || text.find_first_of("/ \t") != std::string_view::npos) return std::nullopt;
  address.host = std::string(text);
  return address;
}

std::string MakeNetUri(const NetAddress& address) { return std::string(kUriScheme) + address.ToString(); }

}  // namespace vq
