#include "platform/net/LocalAddresses.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace vq {

std::vector<std::string> LocalIpv4Addresses() {
  std::vector<std::string> reachable;
  std::vector<std::string> loopback;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {"127.0.0.1"};
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface can have a null `ifa_addr`, so that is tested before the family is read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    auto& into = (i->ifa_flags & IFF_LOOPBACK) ? loopback : reachable;
    if (std::find(into.begin(), into.end(), text) == into.end()) into.emplace_back(text);
  }
  ::freeifaddrs(list);
  reachable.insert(reachable.end(), loopback.begin(), loopback.end());
  if (reachable.empty()) reachable.emplace_back("127.0.0.1");
  return reachable;
}

}  // namespace vq
