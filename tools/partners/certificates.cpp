/*
 * Keeps a small certificate authority and one server certificate in a state folder, reusing the
 * files on disk while they pass their checks and making new ones otherwise. ensure_certificates
 * settles the CA first, because the server certificate is checked against it and signed with its
 * key; a new CA therefore brings a new server certificate in the same call. One table of address
 * ranges feeds both the CA's name constraints and ca_vouches_for, which keeps the names requested
 * for the server within what a new CA permits. Failures that cannot be mended by making a new file
 * are thrown as std::runtime_error.
 */
#include "certificates.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

#include "log_text.h"

namespace partners {
namespace {

// These deleters let the OpenSSL objects be released when fail() throws halfway through building a
// certificate.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

constexpr long kDay = 24L * 60 * 60;
constexpr long kCaDays = 3 * 365;
constexpr long kServerDays = 825;  // at most: never beyond the CA's own end
constexpr long kCaRenewDays = 30;
// Where the CA may vouch for a name: localhost, loopback and the private IPv4 ranges.
struct Range {
  const char* base;
  const char* mask;
};
constexpr Range kVouchedRanges[] = {{"127.0.0.0", "255.0.0.0"},
                                    {"10.0.0.0", "255.0.0.0"},
                                    {"172.16.0.0", "255.240.0.0"},
                                    {"192.168.0.0", "255.255.0.0"}};

std::string ca_name_constraints() {
  std::string constraints = "critical,permitted;DNS:localhost";
  for (const Range& range : kVouchedRanges)
    constraints += std::string(",permitted;IP:") + range.base + "/" + range.mask;
  return constraints;
}

// Takes the oldest entry off OpenSSL's error queue and adds its text to the message. It does not
// return, so callers use a pointer right after their check.
[[noreturn]] void fail(const std::string& what) {
  char detail[256] = "";
  ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
  throw std::runtime_error(what + (detail[0] != '\0' ? std::string(": ") + detail : std::string()));
}

std::string random_hex(int bytes) {
  unsigned char raw[16];
  // The size is tested before RAND_bytes runs, so a count above 16 fails without writing past the
  // buffer. Each byte becomes two digits: 4 bytes give 8 characters.
  if (bytes > 16 || RAND_bytes(raw, bytes) != 1) fail("no random bytes");
  std::string hex;
  for (int i = 0; i < bytes; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", raw[i]);
    hex += pair;
  }
  return hex;
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) fail("cannot create a key");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Some values are computed from the certificates in this context: "hash" from the subject's
  // public key and "keyid:always" from the issuer's key identifier. The public key must therefore
  // be set before extensions are added.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) fail(std::string("cannot build extension ") + OBJ_nid2sn(nid));
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for `key`, issued by `issuer` (itself when null) and signed with `issuer_key`,
// valid for `days` but never beyond its issuer.
Cert new_certificate(EVP_PKEY* key, const char* common_name, long days, X509* issuer, EVP_PKEY* issuer_key,
                     const std::string& alt_names = {}) {
  Cert cert(X509_new());
  if (!cert) fail("cannot create a certificate");
  // The field counts from zero, so 2 means version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  // Serial numbers must differ under one issuer, and no counter is kept between runs, so a random
  // number of up to 127 bits is used.
  BIGNUM* serial = BN_new();
  BN_rand(serial, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
  BN_free(serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay);  // tolerates a clock a little behind
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
  // With 100 days left on the CA, a server certificate asked for 825 days gets 100.
  if (issuer != nullptr && ASN1_TIME_compare(X509_get0_notAfter(cert.get()), X509_get0_notAfter(issuer)) > 0)
    X509_set1_notAfter(cert.get(), X509_get0_notAfter(issuer));
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("QZT Miner partners"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // A CA is its own signer, so its subject must be complete before it is copied into the issuer
  // name below.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (issuer == nullptr) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign");
    add_extension(cert.get(), signer, NID_name_constraints, ca_name_constraints().c_str());
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Clients match the host they connect to against this list, so an address missing here is
    // refused.
    add_extension(cert.get(), signer, NID_subject_alt_name, alt_names.c_str());
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  // The signature covers every field and extension, so nothing may be changed after this step.
  if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) fail("cannot sign a certificate");
  return cert;
}

// Writes through a temporary file and a rename, so a partner starting at the same moment never
// reads half a file.
template <class Write>
void write_file(const std::filesystem::path& path, mode_t mode, Write write) {
  // The temporary file sits in the same folder, so the rename stays within one file system and
  // replaces the target in one step. The process id keeps two processes from sharing it.
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("cannot write " + temp.string());
  // The mode given to open() is reduced by the umask and ignored for a file left by an earlier
  // run; this sets it exactly, before any byte is written.
  fchmod(fd, mode);
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    throw std::runtime_error("cannot write " + temp.string());
  }
  const bool ok = write(file);
  // Buffered bytes may reach the disk only on closing, so a full disk can first show here. fclose
  // comes first in the test so that the file is closed even when the write failed.
  if (std::fclose(file) != 0 || !ok) fail("cannot write " + temp.string());
  std::filesystem::rename(temp, path);
}

void save_key(const std::filesystem::path& path, EVP_PKEY* key) {
  write_file(path, 0600,
             [key](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1; });
}

void save_cert(const std::filesystem::path& path, X509* cert) {
  write_file(path, 0644, [cert](FILE* f) { return PEM_write_X509(f, cert) == 1; });
}

// A key that others may read is narrowed to its owner before it is used, with a line saying
// so; one we may not narrow is refused.
Key load_key(const std::filesystem::path& path) {
  // A file that cannot be opened or parsed gives null, and the caller then makes a new key. The
  // checks and the mode change below work on this descriptor, not the path, so they concern the
  // very file that is read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fail("the key " + path.string() + " is not a regular file");
  }
  // For mode 0644 the group and other bits are 044, so the file is narrowed to 0644 & 0700 = 0600.
  if ((st.st_mode & 077) != 0) {
    if (fchmod(fd, st.st_mode & 0700) != 0) {
      close(fd);
      fail("the key " + path.string() + " can be read by others and its mode cannot be narrowed");
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 0700));
    log_line("the key " + path.string() + " could be read by others; its mode is now " + mode);
  }
  FILE* f = fdopen(fd, "r");
  if (f == nullptr) {
    close(fd);
    return nullptr;
  }
  Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return key;
}

Cert load_cert(const std::filesystem::path& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return nullptr;
  Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return cert;
}

// Every listed address must appear as an IP entry, and localhost as a host name. Extra names in
// the certificate do no harm, so a shorter address list does not cause a renewal.
bool names_all(X509* cert, const std::vector<std::string>& addresses) {
  for (const std::string& address : addresses)
    if (X509_check_ip_asc(cert, address.c_str(), 0) != 1) return false;
  return X509_check_host(cert, "localhost", 0, 0, nullptr) == 1;
}

// Why a CA that matches its key must still be replaced; empty when it may stay.
std::string ca_fault(X509* ca) {
  // X509_get_pathlen gives -1 when there is no path length, so a CA without that limit is caught
  // too. The constraints are tested for presence, not content.
  if (X509_get_ext_by_NID(ca, NID_name_constraints, -1) < 0 || X509_get_pathlen(ca) != 0)
    return "could sign a certificate for any website";
  time_t soon = time(nullptr) + kCaRenewDays * kDay;
  // X509_cmp_time returns 0 for a date it cannot read, so such a CA counts as expiring.
  if (X509_cmp_time(X509_get0_notAfter(ca), &soon) <= 0)
    return "expires within " + std::to_string(kCaRenewDays) + " days";
  return {};
}

// Requires more than a day of remaining life, a signature by the current CA, a matching key and
// all the names. The signature test is what retires the server certificate after the CA has been
// replaced.
bool still_valid(X509* cert, X509* ca, EVP_PKEY* key, const std::vector<std::string>& addresses) {
  time_t in_a_day = time(nullptr) + kDay;
  return X509_cmp_time(X509_get0_notAfter(cert), &in_a_day) > 0 && X509_verify(cert, X509_get0_pubkey(ca)) == 1 &&
         X509_check_private_key(cert, key) == 1 && names_all(cert, addresses);
}

}  // namespace

bool ca_vouches_for(const std::string& ipv4) {
  in_addr address{};
  // Only a dotted IPv4 address parses; a host name or an IPv6 address gives false.
  if (inet_pton(AF_INET, ipv4.c_str(), &address) != 1) return false;
  for (const Range& range : kVouchedRanges) {
    in_addr base{};
    in_addr mask{};
    inet_pton(AF_INET, range.base, &base);
    inet_pton(AF_INET, range.mask, &mask);
    if ((address.s_addr & mask.s_addr) == base.s_addr) return true;
  }
  return false;
}

CertificateFiles ensure_certificates(const std::filesystem::path& state_dir, const std::vector<std::string>& addresses,
                                     std::string* notice) {
  CertificateFiles files{state_dir / "ca.pem", state_dir / "server.pem", state_dir / "server-key.pem"};
  const std::filesystem::path ca_key_path = state_dir / "ca-key.pem";

  Key ca_key = load_key(ca_key_path);
  Cert ca = load_cert(files.ca_cert);
  const bool usable = ca_key && ca && X509_check_private_key(ca.get(), ca_key.get()) == 1;
  // Only a CA whose key matches can have a fault, so on a first start, or when a file is missing,
  // a CA is made without touching `notice`.
  const std::string fault = usable ? ca_fault(ca.get()) : std::string();
  if (!usable || !fault.empty()) {
    if (!fault.empty() && notice != nullptr)
      *notice = "the CA in " + state_dir.string() + " " + fault + "; replaced it with a new one, " +
                std::filesystem::absolute(files.ca_cert).string() +
                " (a device that trusted the old one must install this one)";
    ca_key = new_key();
    // A name of its own: trust stores look CAs up by name, and two state folders make two CAs.
    ca = new_certificate(ca_key.get(), ("QZT Miner local partners CA " + random_hex(4)).c_str(), kCaDays, nullptr,
                         ca_key.get());
    // Should the process stop between these two writes, key and certificate do not match, and the
    // next call makes a new pair.
    save_key(ca_key_path, ca_key.get());
    save_cert(files.ca_cert, ca.get());
  }

  Key server_key = load_key(files.server_key);
  Cert server = load_cert(files.server_cert);
  std::vector<std::string> named{"127.0.0.1"};
  std::string alt_names = "IP:127.0.0.1,DNS:localhost";
  // An address the CA may not vouch for would make devices refuse the certificate everywhere.
  for (const std::string& address : addresses)
    if (address != "127.0.0.1" && ca_vouches_for(address)) {
      named.push_back(address);
      alt_names += ",IP:" + address;
    }
  // The null tests come first because still_valid uses both objects without checking them.
  if (!server_key || !server || !still_valid(server.get(), ca.get(), server_key.get(), named)) {
    server_key = new_key();
    server = new_certificate(server_key.get(), "127.0.0.1", kServerDays, ca.get(), ca_key.get(), alt_names);
    save_key(files.server_key, server_key.get());
    save_cert(files.server_cert, server.get());
  }
  return files;
}

}  // namespace partners
