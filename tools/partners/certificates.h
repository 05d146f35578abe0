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
// every IPv4 address in `addresses`, renewed when it has expired, does not come from the CA or
// does not name one of them. The CA stays, so a device that trusts it keeps trusting the
// partner. Keys are written with mode 0600. Throws std::runtime_error.
CertificateFiles ensure_certificates(const std::filesystem::path& state_dir,
                                     const std::vector<std::string>& addresses = {});

}  // namespace partners
