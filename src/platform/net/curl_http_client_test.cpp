// The curl client against qzt-partners on loopback: documents, statuses, failures of the peer and
// of TLS, limits, and a form that must arrive byte for byte.

#include "platform/net/curl_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "partner_process.h"

namespace platform::net {
namespace {

using partners::testing::PartnerProcess;
using partners::testing::TempDir;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests here typically start a PartnerProcess with switches that choose its behaviour, build a
// client through trusting() so that the partner's CA is accepted, and send a request with fetch(),
// or with post_form() followed by settle(). settle() alternates wait() and poll(), since a
// request's fields change only inside poll() and a request leaves only at a poll. The finished
// request is then checked for body, status, HttpFailure kind and the start of its error text.
// Where the peer's side matters, tests read the partner's notices file or watch a bare listening
// socket.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Polls as a frame loop would, sleeping in wait() between frames, until every request is done.
void settle(HttpClient& client, const std::vector<std::shared_ptr<HttpRequest>>& requests, double limit = 60) {
  // The steady clock keeps the limit right when the wall clock is set during a run. The limit is
  // tested once per pass, so a wait in progress can overrun it by about its 0.05 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  auto all_done = [&] {
    for (const auto& r : requests)
      if (!r->done) return false;
    return true;
  };
  // The requests are checked before sleeping, so an already finished list returns at once. On the
  // first pass a new request has not gone out yet, as that takes a poll, so the first wait() may
  // use up its 50 ms.
  while (!all_done() && std::chrono::steady_clock::now() < deadline) {
    client.wait(0.05);
    client.poll();
  }
  // A fatal assertion returns from this function only, and needs it to return void. The calling
  // test runs on, so after a timeout its own expectations may fail too, on a request that is still
  // open.
  ASSERT_TRUE(all_done()) << "requests did not complete in " << limit << " s";
}

// The request comes back whether it succeeded, failed or ran out of the default 60 s, so callers
// check `success` or `error` themselves.
std::shared_ptr<HttpRequest> fetch(HttpClient& client, const std::string& url) {
  auto request = client.get(url);
  settle(client, {request});
  return request;
}

// Only the CA file differs from the defaults. Tests that need a time limit or a resolve entry set
// it on the returned copy before building the client.
CurlHttpOptions trusting(const PartnerProcess& partner) {
  CurlHttpOptions options;
  options.ca_file = partner.ca_file();
  return options;
}

// QZT_SOURCE_DIR has to be defined by the build as a string literal. A partner started without
// --content is expected to serve exactly the files below this folder.
const std::filesystem::path kContent = std::filesystem::path(QZT_SOURCE_DIR) / "assets" / "content";

TEST(CurlHttpClient, GetsEachDocumentAtOnce) {
  PartnerProcess partner;
  CurlHttpClient client(trusting(partner));
  const std::vector<std::string> paths = {"/vantorminer/supply.txt", "/vantorminer/info.txt", "/vantorminer/rules.txt",
                                          "/vantorminer/privacy/privacy.txt", "/vantorminer/terms/terms.txt"};
  std::vector<std::shared_ptr<HttpRequest>> requests;
  requests.reserve(paths.size() + 1);
  // The requests are all made before the first poll, so that poll releases them together and their
  // transfers can overlap.
  for (const std::string& path : paths) requests.push_back(client.get(partner.base_url() + path));
  // busy() already counts requests that were made but have not gone out; no poll has happened yet.
  EXPECT_TRUE(client.busy());
  settle(client, requests);
  EXPECT_FALSE(client.busy());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const HttpRequest& r = *requests[i];
    EXPECT_TRUE(r.success) << paths[i] << ": " << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.method, "GET");
    // substr(1) drops the leading slash: "/vantorminer/info.txt" becomes "vantorminer/info.txt".
    // With the slash kept, the path operator would take the right side as absolute and discard
    // kContent.
    const std::string expected = read_file(kContent / paths[i].substr(1));
    // read_file() gives an empty string for a file it cannot open, so without this check a wrong
    // path and an empty answer would compare as equal.
    EXPECT_FALSE(expected.empty()) << paths[i];
    EXPECT_EQ(r.body, expected) << paths[i];
  }
}

// The transfers run on the client's own thread; the app's requests change only inside poll(),
// on the thread that polls, however long it waits between polls.
TEST(CurlHttpClient, RequestsChangeOnlyInsidePollOnThePollingThread) {
  PartnerProcess partner;
  CurlHttpClient client(trusting(partner));
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (const char* path : {"/vantorminer/supply.txt", "/vantorminer/info.txt", "/vantorminer/rules.txt"})
    requests.push_back(client.get(partner.base_url() + path));
  requests.push_back(
      client.post_form(partner.base_url() + "/mailondrell/mail.php", {{"apps", "someone@example.test"}}));
  // The snapshot copies `done` and `body` by value. Holding the shared pointers instead would
  // compare each request with itself and hide a change.
  auto seen = [&] {
    std::vector<std::pair<bool, std::string>> state;
    state.reserve(requests.size());
    for (const auto& r : requests) state.emplace_back(r->done, r->body);
    return state;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int polls_that_delivered = 0;
  while (client.busy() && std::chrono::steady_clock::now() < deadline) {
    const auto before = seen();
    client.wait(10);  // returns once some outcome waits for the next poll
    // wait() has just given the network thread time to finish a transfer, so a write to the app's
    // requests from that thread would show up here.
    EXPECT_EQ(seen(), before) << "a request changed between polls";
    client.poll();
    if (seen() != before) ++polls_that_delivered;
  }
  ASSERT_FALSE(client.busy());
  // How many polls deliver something depends on timing: the four requests may finish in one poll
  // or be spread over as many as four. Only the lower bound is certain.
  EXPECT_GE(polls_that_delivered, 1);
  for (const auto& r : requests) {
    EXPECT_TRUE(r->done);
    EXPECT_TRUE(r->success) << r->url << ": " << r->error;
  }
}

TEST(CurlHttpClient, ErrorStatusFailsWithStatusLineAndKeepsBody) {
  // The switches force a status on two documents that otherwise exist. The third case below,
  // missing.txt, gets its 404 because there is no such document.
  PartnerProcess partner({"--status", "/vantorminer/rules.txt=404", "--status", "/vantorminer/info.txt=500"});
  CurlHttpClient client(trusting(partner));
  struct Case {
    std::string path;
    long status;
    std::string error;
    std::string body;
  };
  for (const Case& c :
       {Case{"/vantorminer/rules.txt", 404, "HTTP/1.1 404 Not Found", "404 Not Found\n"},
        Case{"/vantorminer/info.txt", 500, "HTTP/1.1 500 Internal Server Error", "500 Internal Server Error\n"},
        Case{"/vantorminer/missing.txt", 404, "HTTP/1.1 404 Not Found", "404 Not Found\n"}}) {
    auto r = fetch(client, partner.base_url() + c.path);
    EXPECT_FALSE(r->success) << c.path;
    EXPECT_EQ(r->failure, HttpFailure::Status) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->error, c.error) << c.path;
    // An answer with an error status still has its body delivered, unlike a transfer that is cut
    // off or refused, whose body is left empty.
    EXPECT_EQ(r->body, c.body) << c.path;
  }
  auto ok = fetch(client, partner.base_url() + "/vantorminer/supply.txt");
  EXPECT_TRUE(ok->success) << "only the named paths fail";
}

TEST(CurlHttpClient, PartnerNotListeningIsAConnectionRefusal) {
  // A port that was free a moment ago: bound, read back, released.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The braces zero the port, and binding to port 0 lets the kernel choose a free one.
  // getsockname() then reads back which one, in network byte order, hence the ntohs() below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  const std::string port = std::to_string(ntohs(address.sin_port));

  // No partner CA is needed, as the connection is refused before any TLS handshake begins.
  CurlHttpClient client;
  auto r = fetch(client, "https://127.0.0.1:" + port + "/vantorminer/supply.txt");
  EXPECT_FALSE(r->success);
  // Status 0 stands for "no HTTP answer arrived", which tells this failure from an error status
  // sent by a peer.
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->body, "");
  EXPECT_EQ(r->failure, HttpFailure::Unreachable);
  EXPECT_THAT(r->error, StartsWith("Connection refused: "));
  EXPECT_THAT(r->error, HasSubstr(port));
}

TEST(CurlHttpClient, OnlyHttpAndHttpsAddressesAndTheyFailAtTheNextPoll) {
  CurlHttpClient client;
  for (const std::string url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "not an address",
                                "javascript:alert(1)", ""}) {
    auto r = client.get(url);
    EXPECT_FALSE(r->done) << url << ": completes in the frame loop, like any request";
    EXPECT_TRUE(client.busy());
    // A single poll without a wait() is enough, because a rejected address needs no transfer. The
    // failure still goes through poll(), so callers have one place where requests complete.
    client.poll();
    EXPECT_TRUE(r->done) << url;
    EXPECT_FALSE(r->success) << url;
    EXPECT_EQ(r->failure, HttpFailure::Invalid) << url;
    // Two texts are allowed because the inputs fail differently: some carry a scheme that is not
    // accepted, while others, such as the empty string, are no address at all.
    EXPECT_THAT(r->error, ::testing::AnyOf(StartsWith("Unsupported address"), StartsWith("Invalid address"))) << url;
    EXPECT_FALSE(client.busy());
  }
  auto post = client.post_form("file:///tmp/x", {{"a", "b"}});
  client.poll();
  EXPECT_TRUE(post->done);
  EXPECT_THAT(post->error, HasSubstr("only http:// and https://"));
}

TEST(CurlHttpClient, DocumentOverEightMebibytesFails) {
  TempDir content;
  // The file holds 8 * 1024 * 1024 = 8388608 bytes, exactly the limit, and --content below makes
  // the partner serve it as /limit.txt. Together with the oversized document it tests both sides
  // of the boundary.
  std::ofstream(content.path() / "limit.txt", std::ios::binary) << std::string(kMaxDocumentBytes, 'q');
  PartnerProcess partner({"--big", "/vantorminer/big.txt", "--content", content.path().string()});
  CurlHttpClient client(trusting(partner));
  auto big = fetch(client, partner.base_url() + "/vantorminer/big.txt");
  EXPECT_FALSE(big->success);
  EXPECT_EQ(big->failure, HttpFailure::TooLarge);
  EXPECT_EQ(big->error, "Document too large: larger than 8 MiB (8388608 bytes)");
  // Bytes received before the limit was passed are thrown away, so a caller cannot mistake the
  // beginning of a document for the whole.
  EXPECT_EQ(big->body, "") << "a cut-off document is not shown";
  auto limit = fetch(client, partner.base_url() + "/limit.txt");
  EXPECT_TRUE(limit->success) << limit->error;
  EXPECT_EQ(limit->body.size(), kMaxDocumentBytes) << "exactly 8 MiB still fits";
}

TEST(CurlHttpClient, InvalidUtf8BecomesReplacementCharacters) {
  TempDir content;
  std::filesystem::create_directories(content.path() / "vantorminer");
  // The bytes hold a valid two-byte character, a lead byte followed by "(", an encoded surrogate,
  // a code point above U+10FFFF and a sequence cut off by the end. The space before "end" also
  // closes the hex escape, which would otherwise take the "e" as another digit.
  std::ofstream(content.path() / "vantorminer" / "info.txt", std::ios::binary)
      << "caf\xC3\xA9 \xC3( \xED\xA0\x80 \xF4\x90\x80\x80 end\xE2\x82";
  PartnerProcess partner({"--content", content.path().string()});
  CurlHttpClient client(trusting(partner));
  auto r = fetch(client, partner.base_url() + "/vantorminer/info.txt");
  ASSERT_TRUE(r->success) << r->error;
  // C3 A9 stays as it is. C3 before "(" gives one replacement and the "(" survives. ED A0 80 gives
  // three, as A0 cannot follow ED, and F4 90 80 80 gives four for the same reason. The final E2 82
  // is a proper beginning of a character, so the pair becomes a single one: nine replacements in
  // all.
  EXPECT_EQ(r->body,
            "caf\xC3\xA9 \xEF\xBF\xBD( \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD end\xEF\xBF\xBD");
}

TEST(CurlHttpClient, CertificateMustComeFromATrustedCaAndNameTheHost) {
  PartnerProcess partner;
  const std::string port = std::to_string(partner.port());
  const std::string path = "/vantorminer/supply.txt";

  CurlHttpClient untrusting;  // the system's CAs only
  auto r = fetch(untrusting, partner.base_url() + path);
  EXPECT_FALSE(r->success);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->body, "");
  EXPECT_EQ(r->failure, HttpFailure::Untrusted);
  EXPECT_THAT(r->error, StartsWith("SSL certificate problem: "));

  // The certificate names 127.0.0.1 and localhost; a third name reaching the same server fails.
  CurlHttpOptions options = trusting(partner);
  // Entries apply to a host and port pair, so the partner's port is part of them. Pinning
  // localhost as well keeps the test independent of how the machine resolves that name, for
  // instance to an IPv6 address first.
  options.resolve = {"localhost:" + port + ":127.0.0.1", "partner.test:" + port + ":127.0.0.1"};
  CurlHttpClient client(options);
  auto by_ip = fetch(client, "https://127.0.0.1:" + port + path);
  EXPECT_TRUE(by_ip->success) << by_ip->error;
  auto by_localhost = fetch(client, "https://localhost:" + port + path);
  EXPECT_TRUE(by_localhost->success) << by_localhost->error;
  auto wrong = fetch(client, "https://partner.test:" + port + path);
  EXPECT_FALSE(wrong->success);
  // The name is checked during the handshake, before the request is sent, so there is no body to
  // show.
  EXPECT_EQ(wrong->body, "");
  EXPECT_EQ(wrong->failure, HttpFailure::Untrusted) << "a certificate for another name is not trusted here";
  EXPECT_THAT(wrong->error, HasSubstr("partner.test"));
  EXPECT_THAT(wrong->error, StartsWith("SSL: no alternative certificate subject name matches"));
}

// The hash-named link OpenSSL looks a CA up by in a CA folder.
void add_to_ca_folder(const std::filesystem::path& folder, const std::string& ca_file) {
  FILE* f = std::fopen(ca_file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // PEM_read_X509 returns null when the file holds no certificate. Otherwise the caller owns the
  // result and releases it with X509_free once the hash has been taken.
  X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  ASSERT_NE(cert, nullptr);
  // The name takes eight hex digits, ".0" and the terminator, 11 bytes in all. The number after
  // the dot tells apart CAs whose subject names share a hash; with one CA in the folder it is 0.
  char name[16];
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  // The link stores the path as given, and a relative target would be looked up from `folder`
  // rather than the working directory. The CA file must also outlive the link's use.
  std::filesystem::create_symlink(ca_file, folder / name);
}

TEST(CurlHttpClient, ExtraCaAddsToTheSystemOnesInsteadOfReplacingThem) {
  PartnerProcess system_partner;  // its CA plays a CA of the system
  PartnerProcess local_partner;   // its CA is the one given as ca_file
  TempDir system_cas;
  add_to_ca_folder(system_cas.path(), system_partner.ca_file());
  TempDir no_cas;
  const std::string path = "/vantorminer/terms/terms.txt";

  CurlHttpOptions both = trusting(local_partner);
  // One client now has two separate sources of trust, and each partner is vouched for by a
  // different one. If `ca_file` replaced the folder, the second fetch below would fail.
  both.system_ca_path = system_cas.path().string();
  CurlHttpClient client(both);
  auto local = fetch(client, local_partner.base_url() + path);
  auto system = fetch(client, system_partner.base_url() + path);
  EXPECT_TRUE(local->success) << local->error;
  EXPECT_TRUE(system->success) << system->error;

  CurlHttpOptions local_only = trusting(local_partner);
  // The control points to an empty folder rather than leaving the option empty, since an empty
  // option selects libcurl's built-in folder.
  local_only.system_ca_path = no_cas.path().string();
  CurlHttpClient control(local_only);
  auto refused = fetch(control, system_partner.base_url() + path);
  EXPECT_THAT(refused->error, StartsWith("SSL certificate problem: ")) << "the folder is what trusted it";
}

TEST(CurlHttpClient, UnreadableOrEmptyCaFileStopsTheStart) {
  TempDir dir;
  // This file can be opened but holds no certificate, while missing.pem is not created at all.
  // Both must stop the start, or the problem would surface only later as a failed handshake.
  std::ofstream(dir.path() / "empty.pem") << "no certificate here\n";
  for (const char* name : {"missing.pem", "empty.pem"}) {
    CurlHttpOptions options;
    options.ca_file = (dir.path() / name).string();
    // Both ways of building a client are tested with the same options: the constructor throws, and
    // create() returns the error.
    EXPECT_THROW(CurlHttpClient{options}, std::runtime_error) << name;
    auto made = CurlHttpClient::create(options);
    // This is fatal because error() on the next line may be read only when create() has failed.
    ASSERT_FALSE(made) << name;
    EXPECT_THAT(made.error().message, StartsWith("CA file " + options.ca_file)) << name;
  }
}

TEST(CurlHttpClient, RedirectsAtMostFiveAndNeverFromHttpsToHttp) {
  PartnerProcess plain({"--http"});
  std::vector<std::string> args;
  // Each pass adds one link, /r1 to /r0, /r2 to /r1 and so on up to /r6 to /r5. Since /r0 leads to
  // the document, a start at /rN takes N + 1 redirects: /r4 takes five, which is the limit, and
  // /r5 takes six.
  for (int i = 1; i <= 6; ++i)
    args.insert(args.end(), {"--redirect", "/r" + std::to_string(i) + "=/r" + std::to_string(i - 1)});
  args.insert(args.end(), {"--redirect", "/r0=/vantorminer/rules.txt"});
  // One hop is far below the limit, so /down can only be refused for going from https to http.
  args.insert(args.end(), {"--redirect", "/down=" + plain.base_url() + "/vantorminer/rules.txt"});
  PartnerProcess partner(args);
  CurlHttpClient client(trusting(partner));
  const std::string rules = read_file(kContent / "vantorminer" / "rules.txt");

  auto five = fetch(client, partner.base_url() + "/r4");  // r4 r3 r2 r1 r0, then the document
  EXPECT_TRUE(five->success) << five->error;
  EXPECT_EQ(five->body, rules);
  auto six = fetch(client, partner.base_url() + "/r5");
  EXPECT_FALSE(six->success);
  EXPECT_EQ(six->failure, HttpFailure::RedirectRefused);
  EXPECT_THAT(six->error, StartsWith("Too many redirects"));
  auto down = fetch(client, partner.base_url() + "/down");
  EXPECT_FALSE(down->success);
  EXPECT_EQ(down->body, "");
  EXPECT_EQ(down->failure, HttpFailure::RedirectRefused);
  EXPECT_THAT(down->error, StartsWith("Redirect refused"));

  // From an http origin, http is fine.
  auto plain_ok = fetch(client, plain.base_url() + "/vantorminer/rules.txt");
  EXPECT_TRUE(plain_ok->success) << plain_ok->error;
}

TEST(CurlHttpClient, EveryHopOfAPlainHttpRedirectGoesToALoopbackHost) {
  PartnerProcess plain({"--http"});
  // 192.0.2.1 is a documentation address: refused before any connection is tried.
  PartnerProcess redirecting({"--http", "--redirect", "/away=http://192.0.2.1:9/vantorminer/rules.txt", "--redirect",
                              "/near=http://localhost:" + std::to_string(plain.port()) + "/vantorminer/rules.txt",
                              "--redirect", "/odd=ftp://127.0.0.1/rules.txt"});
  // The default options are enough here, as plain http involves no certificates.
  CurlHttpClient client;
  auto away = fetch(client, redirecting.base_url() + "/away");
  EXPECT_FALSE(away->success);
  // The redirect was answered, but neither its own body nor anything from the target reaches the
  // caller.
  EXPECT_EQ(away->body, "");
  EXPECT_EQ(away->failure, HttpFailure::RedirectRefused);
  EXPECT_THAT(away->error, StartsWith("Redirect refused: http:// only to a loopback host"));
  auto odd = fetch(client, redirecting.base_url() + "/odd");
  EXPECT_FALSE(odd->success);
  EXPECT_THAT(odd->error, StartsWith("Redirect refused"));
  // This is the counterpart to the refusals: the target is on another port and is reached by name,
  // so the rule looks at whether the host is loopback and does not demand the same origin.
  auto near = fetch(client, redirecting.base_url() + "/near");
  EXPECT_TRUE(near->success) << near->error;
  EXPECT_EQ(near->body, read_file(kContent / "vantorminer" / "rules.txt"));
}

TEST(CurlHttpClient, TransferTimeLimitEndsATricklingAnswer) {
  PartnerProcess partner({"--trickle"});
  CurlHttpOptions options = trusting(partner);
  // The limit covers the whole transfer and is not restarted by arriving bytes, so a peer that
  // keeps sending slowly is still cut off after 1.5 s.
  options.transfer_timeout = std::chrono::milliseconds(1500);
  CurlHttpClient client(options);
  auto r = fetch(client, partner.base_url() + "/vantorminer/supply.txt");
  EXPECT_FALSE(r->success);
  // Part of the document may have arrived by then; it is dropped, as with a document over the size
  // limit.
  EXPECT_EQ(r->body, "");
  EXPECT_EQ(r->failure, HttpFailure::TimedOut);
  EXPECT_THAT(r->error, StartsWith("Timeout: "));
}

TEST(CurlHttpClient, ConnectionClosedWithoutAnAnswer) {
  // The same outcome is required with and without TLS, although the connection ends at a different
  // layer in each case.
  for (const bool https : {true, false}) {
    std::vector<std::string> args = {"--close", "/mailondrell/mail.php"};
    if (!https) args.push_back("--http");
    PartnerProcess partner(args);
    CurlHttpClient client(trusting(partner));
    auto r = client.post_form(partner.base_url() + "/mailondrell/mail.php", {{"apps", "x"}});
    settle(client, {r});
    EXPECT_FALSE(r->success) << (https ? "https" : "http");
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->body, "") << "no answer arrived, so the relay's caller logs \"Error, \" alone";
    EXPECT_EQ(r->failure, HttpFailure::Dropped);
    // Only the presence of a text is checked, since the wording depends on where the connection
    // broke. Callers should tell this case by HttpFailure::Dropped.
    EXPECT_FALSE(r->error.empty());
  }
}

// A loopback port that only listens: whether a client has connected is read off its queue.
class Listener {
 public:
  // Port 0 lets the kernel pick a free port. After listen() the kernel completes incoming TCP
  // connections by itself, so a client connects successfully although nothing here accepts or
  // answers. The checks are EXPECT_ because googletest's fatal assertions cannot be used in a
  // constructor.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd_); }
  // A copy would close the same descriptor a second time, possibly after the number had been given
  // to another socket.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int port() const { return port_; }
  // A listening socket becomes readable once a connection waits to be accepted. None is ever
  // accepted here, so it stays readable and later calls return true as well. A timeout gives 0 and
  // an error -1, and both are reported as false.
  bool connected_within(int milliseconds) const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A peer that takes the connection and never says a word, TLS handshake or answer: the time
// limit ends it whatever the machine's speed, since nothing can ever arrive.
TEST(CurlHttpClient, APeerThatNeverAnswersTimesOut) {
  // One listener serves both passes. Its backlog of 4 leaves room for the two connections that are
  // never taken off the queue.
  Listener silent;
  for (const std::string scheme : {"https", "http"}) {
    CurlHttpOptions options;
    // A short limit is harmless because no slow but valid answer can be cut off; it only shortens
    // the test.
    options.transfer_timeout = std::chrono::milliseconds(300);
    CurlHttpClient client(options);
    auto r = fetch(client, scheme + "://127.0.0.1:" + std::to_string(silent.port()) + "/vantorminer/supply.txt");
    EXPECT_FALSE(r->success) << scheme;
    EXPECT_EQ(r->status, 0) << scheme;
    EXPECT_EQ(r->failure, HttpFailure::TimedOut) << scheme << ": " << r->error;
    EXPECT_THAT(r->error, StartsWith("Timeout: ")) << scheme;
  }
}

// An operation that posts and then saves what the post announces has saved before the peer can
// hear anything: a request goes out at the frame's HTTP step, the first poll after it was made.
TEST(CurlHttpClient, ARequestGoesOutOnlyAtTheNextPoll) {
  Listener relay;
  CurlHttpClient client;
  auto r =
      client.post_form("http://127.0.0.1:" + std::to_string(relay.port()) + "/mailondrell/mail.php", {{"apps", "x"}});
  // Cannot fail when the client holds the request back; a client that sent it at once would
  // connect well within this time.
  EXPECT_FALSE(relay.connected_within(300)) << "the request went out before any poll";
  client.poll();
  // The 30 s are an upper bound for a slow machine; the call returns as soon as the connection is
  // queued.
  EXPECT_TRUE(relay.connected_within(30'000));
  // The listener sends nothing, so the request must still be open. It is cancelled when `client`
  // is destroyed, which happens before `relay` goes, in reverse order of declaration.
  EXPECT_FALSE(r->done);
}

// The notices file holds one JSON document per line, returned in file order. A file that does not
// exist gives an empty list, which callers use to show that nothing was recorded; a malformed line
// throws and fails the test.
std::vector<nlohmann::json> notices(const PartnerProcess& partner) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(partner.notices_file());
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(CurlHttpClient, FormArrivesAtTheRelayExactlyAsSentInOrder) {
  PartnerProcess partner;
  CurlHttpClient client(trusting(partner));
  // The values cover what form encoding can damage: the separators "&" and "=", "+" against a
  // space, a bare "%", leading spaces, mixed line ends and UTF-8. An empty value, an empty name
  // and a repeated "apps" rule out a receiver or sender that skips fields or keeps them in a map.
  const std::vector<FormField> fields = {
      {"apps", "someone@example.test"},
      {"uid", "Ondrell : QZT Vantor Miner"},
      {"coins", "  -12 QZT"},
      {"address", "w+1&2=3 + 100% ~*"},
      {"miner", "SN: RFX123456789987654321<br>R1: 2<br>R2: 0<br>R3: 0<br>R4: 1<br>"},
      {"empty", ""},
      {"", "nameless"},
      {"lines", "one\r\ntwo\nthree\r"},
      {"text", "Grüße, 日本語, \xF0\x9F\x92\xB0"},
      {"apps", "repeated name"},
  };
  auto r = client.post_form(partner.base_url() + "/mailondrell/mail.php", fields);
  EXPECT_EQ(r->method, "POST");
  settle(client, {r});
  EXPECT_TRUE(r->success) << r->error;
  EXPECT_EQ(r->body, "0");

  const auto lines = notices(partner);
  // The counts are fatal checks because the loop below indexes into these arrays.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["fields"].size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A recorded field is a pair, name first and value second. Comparing by position checks the
    // order too, and keeps the two "apps" fields apart.
    EXPECT_EQ(lines[0]["fields"][i][0], fields[i].name) << i;
    EXPECT_EQ(lines[0]["fields"][i][1], fields[i].value) << i;
  }
  // In this pattern a plain dot matches any one character, so only the shape of the timestamp is
  // checked: date, "T", time, three characters after a literal dot, and "Z".
  EXPECT_THAT(lines[0]["received"].get<std::string>(), ::testing::MatchesRegex("....-..-..T..:..:..\\....Z"));
}

TEST(CurlHttpClient, RelayAnswersOtherBodiesAndFailures) {
  const std::string relay = "/mailondrell/mail.php";
  {
    PartnerProcess partner({"--relay-body", "0\n"});
    CurlHttpClient client(trusting(partner));
    auto r = client.post_form(partner.base_url() + relay, {{"apps", "a"}});
    settle(client, {r});
    EXPECT_TRUE(r->success);
    EXPECT_EQ(r->body, "0\n") << "the body comes as sent; judging it is the caller's";
  }
  {
    // A ratio of 1 is meant to make the relay fail every notice, so the result does not hang on
    // chance.
    PartnerProcess partner({"--relay-fail-ratio", "1", "--seed", "7"});
    CurlHttpClient client(trusting(partner));
    auto r = client.post_form(partner.base_url() + relay, {{"apps", "a"}});
    settle(client, {r});
    EXPECT_FALSE(r->success);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body, "1");
    EXPECT_EQ(r->error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(notices(partner).empty()) << "a failed notice is not recorded";
  }
}

TEST(CurlHttpClient, APostFollowsNoRedirect) {
  PartnerProcess elsewhere;  // the host a redirect would hand the form to
  std::vector<std::string> args;
  // Both families are covered: clients commonly turn a POST into a GET after 301, 302 or 303,
  // whereas 307 and 308 ask for the same method and body again. The code before the colon picks
  // the status, as in "/r307=307:" followed by the target.
  for (const char* code : {"301", "302", "303", "307", "308"})
    args.insert(args.end(), {"--redirect", std::string("/r") + code + "=" + code + ":" + elsewhere.base_url() +
                                               "/mailondrell/mail.php"});
  PartnerProcess relay(args);
  CurlHttpClient client(trusting(relay));
  for (const long code : {301L, 302L, 303L, 307L, 308L}) {
    SCOPED_TRACE(code);
    auto r = client.post_form(relay.base_url() + "/r" + std::to_string(code), {{"apps", "someone"}, {"coins", "5"}});
    settle(client, {r});
    EXPECT_FALSE(r->success);
    EXPECT_EQ(r->failure, HttpFailure::RedirectRefused);
    // The refused redirect keeps its own status, so the caller sees that the peer answered, unlike
    // a failed connection with status 0.
    EXPECT_EQ(r->status, code);
    EXPECT_THAT(r->error, StartsWith("HTTP/1.1 " + std::to_string(code)));
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere.notices_file())) << "the form was handed on";
}

TEST(CurlHttpClient, DestroyingTheClientEndsTransfersInFlight) {
  PartnerProcess partner({"--delay", "30"});
  // The request is declared outside the block so that it can be inspected after the client has
  // gone; the shared pointer keeps it alive.
  std::shared_ptr<HttpRequest> request;
  {
    CurlHttpOptions options;
    options.ca_file = partner.ca_file();
    CurlHttpClient http(options);
    request = http.get(partner.base_url() + "/vantorminer/info.txt");
    // The first poll() sends the request out. The rounds then wait at most about 20 * 10 ms = 0.2
    // s, far less than the partner's 30 s delay, so the transfer is in flight when the block ends.
    for (int i = 0; i < 20; ++i) {
      http.poll();
      http.wait(0.01);
    }
    EXPECT_FALSE(request->done);
    EXPECT_TRUE(http.busy());
  }
  // No poll() comes after the block, so the destructor itself has to complete the request. Code
  // waiting for `done` would otherwise wait for ever.
  EXPECT_TRUE(request->done);
  EXPECT_FALSE(request->success);
  EXPECT_EQ(request->failure, HttpFailure::Cancelled);
  EXPECT_EQ(request->error, "Cancelled: the HTTP client shut down");
}

}  // namespace
}  // namespace platform::net
