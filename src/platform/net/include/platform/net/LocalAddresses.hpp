#pragma once
// This machine's own IPv4 addresses, read from its network interfaces (nothing is
// sent to learn them): the ones others on the LAN can reach first, loopback last.
#include <string>
#include <vector>

namespace vq {

std::vector<std::string> LocalIpv4Addresses();

}  // namespace vq
