#pragma once
// The partner's own certificate authority and its server certificate for 127.0.0.1, localhost
// and the addresses it listens on beyond them, created on first start and kept in the state
// folder.

#include <filesystem>
#include <string>
#include <vector>

namespace partners {

struct CertificateFiles {
  std::filesystem::path ca_cert;  // trust this one to talk to the partner
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};

// Loads the files from `state_dir`, creating what is missing: a CA (ca.pem, ca-key.pem) and a
// server certificate signed by it (server.pem, server-key.pem) for 127.0.0.1, localhost and
// every IPv4 address in `addresses` that the CA vouches for, renewed when it has expired, does not come from the CA or
// does not name one of them. The CA stays, so a device that trusts it keeps trusting the
// partner, unless it could sign for any name (a CA made before it was constrained) or is about
// to expire: then it is replaced once and `notice`, when given, says so and names the new file.
//
// The CA can vouch for local names only: its name constraints permit localhost and the
// loopback and private IPv4 ranges, its path length is 0 and its key signs certificates and
// nothing else, for three years. Keys are written with mode 0600. The caller holds the state
// folder's lock (state_lock.h). Throws std::runtime_error.
// Whether the CA may vouch for `ipv4` (dotted): loopback and the private ranges (10/8,
// 172.16/12, 192.168/16). On another address a device refuses the partner's certificate.
bool ca_vouches_for(const std::string& ipv4);

CertificateFiles ensure_certificates(const std::filesystem::path& state_dir,
                                     const std::vector<std::string>& addresses = {}, std::string* notice = nullptr);

}  // namespace partners
