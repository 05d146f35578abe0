// The partner's CA can vouch for the partner only: whatever else its key signs does not verify.

#include "certificates.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "partner_process.h"

namespace partners {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// One deleter serves all four OpenSSL types: unique_ptr calls it with its own pointer type, and
// the overload picks the matching free function.
struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509_STORE* p) const { X509_STORE_free(p); }
  void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
};
using Cert = std::unique_ptr<X509, Free>;
using Key = std::unique_ptr<EVP_PKEY, Free>;

Cert read_cert(const fs::path& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return nullptr;
  Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return cert;
}

Key read_key(const fs::path& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return nullptr;
  Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return key;
}

// ASSERT_NE returns from the function it stands in, which is why this helper returns void; the
// calling test carries on after a failure here. A null issuer means the certificate vouches for
// itself.
void extend(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  ASSERT_NE(ext, nullptr) << value;
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `alt_names`, signed by `issuer` with `issuer_key` (itself, as a CA of the
// old kind without constraints, when `issuer` is null).
Cert sign(EVP_PKEY* key, const std::string& alt_names, X509* issuer, EVP_PKEY* issuer_key) {
  // Signing does not look at the issuer's name constraints, so a certificate for a forbidden name
  // can be made here; the refusal comes later, in verify().
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Some one"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer != nullptr ? issuer : cert.get()));
  if (issuer == nullptr) {
    // It has neither a path length nor name constraints, the two things ca_fault looks for.
    extend(cert.get(), nullptr, NID_basic_constraints, "critical,CA:TRUE");
  } else {
    extend(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    extend(cert.get(), issuer, NID_subject_alt_name, alt_names.c_str());
  }
  X509_sign(cert.get(), issuer_key, EVP_sha256());
  return cert;
}

// X509_V_OK when `cert` verifies against `ca` alone (an error code otherwise).
int verify(X509* cert, X509* ca) {
  // The store holds this one CA and no system roots, so success can only come from it. The context
  // is declared after the store it uses and is therefore freed before it.
  std::unique_ptr<X509_STORE, Free> store(X509_STORE_new());
  X509_STORE_add_cert(store.get(), ca);
  std::unique_ptr<X509_STORE_CTX, Free> ctx(X509_STORE_CTX_new());
  X509_STORE_CTX_init(ctx.get(), store.get(), cert, nullptr);
  return X509_verify_cert(ctx.get()) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(ctx.get());
}

TEST(PartnerCertificates, TheCaKeySignsNothingButLocalNames) {
  TempDir state;
  const CertificateFiles files = ensure_certificates(state.path(), {"192.168.1.20"});
  const Cert ca = read_cert(files.ca_cert);
  const Key ca_key = read_key(state.path() / "ca-key.pem");
  ASSERT_TRUE(ca && ca_key);
  EXPECT_EQ(verify(read_cert(files.server_cert).get(), ca.get()), X509_V_OK) << "the partner's own certificate";

  const Key key(EVP_EC_gen("P-256"));
  const std::pair<const char*, bool> cases[] = {
      {"DNS:www.example.com", false},           {"IP:8.8.8.8", false},    {"DNS:localhost.example.com", false},
      {"DNS:localhost,DNS:example.org", false}, {"IP:192.168.7.7", true}, {"IP:10.1.2.3", true},
      {"DNS:localhost,IP:127.0.0.1", true},     {"IP:172.16.0.9", true},  {"IP:172.32.0.1", false},
  };
  for (const auto& [names, allowed] : cases) {
    // Signed with the CA's real key, so a refusal is due to the names and not to a bad signature.
    const Cert forged = sign(key.get(), names, ca.get(), ca_key.get());
    EXPECT_EQ(verify(forged.get(), ca.get()) == X509_V_OK, allowed) << names;
  }

  EXPECT_EQ(X509_get_pathlen(ca.get()), 0);
  // Equality, not a bit test: a further usage, such as digital signatures, would fail here.
  EXPECT_EQ(X509_get_key_usage(ca.get()), static_cast<std::uint32_t>(KU_KEY_CERT_SIGN));
  time_t in_four_years = std::time(nullptr) + 4L * 365 * 24 * 3600;
  // The CA is made for 3 * 365 = 1095 days, against 1460 here. X509_cmp_time is negative for an
  // earlier date and 0 on error, so an unreadable date fails as well.
  EXPECT_LT(X509_cmp_time(X509_get0_notAfter(ca.get()), &in_four_years), 0) << "lives less than four years";
}

TEST(PartnerCertificates, AnOldUnconstrainedCaIsReplacedOnce) {
  TempDir state;
  const Key old_key(EVP_EC_gen("P-256"));
  // The key and certificate match, so ensure_certificates takes the pair as usable and replaces it
  // for its fault. An unmatched pair would be replaced without any notice.
  const Cert old = sign(old_key.get(), "", nullptr, old_key.get());
  {
    FILE* f = std::fopen((state.path() / "ca.pem").c_str(), "w");
    PEM_write_X509(f, old.get());
    std::fclose(f);
    f = std::fopen((state.path() / "ca-key.pem").c_str(), "w");
    PEM_write_PrivateKey(f, old_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    // fopen creates files with the umask's default mode; setting 0600 keeps load_key from
    // narrowing it and logging a line.
    fs::permissions(state.path() / "ca-key.pem", fs::perms(0600));
  }
  std::string said;
  const CertificateFiles first = ensure_certificates(state.path(), {}, &said);
  EXPECT_NE(said.find("replaced"), std::string::npos) << said;
  EXPECT_NE(said.find(first.ca_cert.string()), std::string::npos) << "names the new file: " << said;
  const Cert ca = read_cert(first.ca_cert);
  EXPECT_NE(X509_cmp(ca.get(), old.get()), 0);
  EXPECT_EQ(X509_get_pathlen(ca.get()), 0);
  // No server certificate existed before, so this one must have been signed by the new CA, not the
  // old.
  EXPECT_EQ(verify(read_cert(first.server_cert).get(), ca.get()), X509_V_OK);

  // A separate, empty string, so that text left from the first call cannot be mistaken for a
  // second notice.
  std::string again;
  ensure_certificates(state.path(), {}, &again);
  EXPECT_EQ(again, "") << "replaced once only";
  // The CA is read from disk again: an empty notice alone would not show that the file was left as
  // it was.
  EXPECT_EQ(X509_cmp(read_cert(first.ca_cert).get(), ca.get()), 0);
}

}  // namespace
}  // namespace partners
