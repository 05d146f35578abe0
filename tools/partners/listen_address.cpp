/*
 * Checks the address to listen on and works out which addresses other machines can use and which
 * the certificate must name. Both lists come from the machine's interfaces when every address is
 * bound.
 */
#include "listen_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace partners {

std::optional<ListenAddress> ListenAddress::parse(const std::string& text) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &parsed, dotted, sizeof dotted);
  return ListenAddress{dotted};
}

std::vector<std::string> ListenAddress::network_addresses() const {
  if (any()) return machine_addresses();
  if (loopback()) return {};
  return {address};
}

std::vector<std::string> ListenAddress::certificate_addresses() const {
  if (any()) return machine_addresses();
  return {address};
}

std::vector<std::string> machine_addresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // An interface may have no address at all, so the null test must come before the family is
    // read.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0 ||
        (i->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, dotted, sizeof dotted);
    // An address found on two interfaces is listed once.
    if (std::find(found.begin(), found.end(), dotted) == found.end()) found.emplace_back(dotted);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace partners
