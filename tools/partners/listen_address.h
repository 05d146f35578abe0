#pragma once
// Where the partner listens: 127.0.0.1 unless asked otherwise, another IPv4 address of this
// machine, or 0.0.0.0 for every one of them (a phone on the same network reaches it then).

#include <optional>
#include <string>
#include <vector>

namespace partners {

struct ListenAddress {
  std::string address;  // dotted IPv4, as bound

  // The address in dotted form; none for anything else (names, IPv6, "1.2.3").
  static std::optional<ListenAddress> parse(const std::string& text);
  bool any() const { return address == "0.0.0.0"; }
  bool loopback() const { return address.starts_with("127."); }
  // The address to open on this machine: 127.0.0.1 when every address is bound.
  std::string local() const { return any() ? "127.0.0.1" : address; }
  // Where other machines reach it: the machine's own addresses beyond loopback when every
  // address is bound, else the one bound unless it is loopback.
  std::vector<std::string> network_addresses() const;
  // What the server certificate must name (127.0.0.1 always besides).
  std::vector<std::string> certificate_addresses() const;
};

// This machine's IPv4 addresses on interfaces that are up, loopback left out.
std::vector<std::string> machine_addresses();

}  // namespace partners
