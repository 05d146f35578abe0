// qzt-partners as a process: its state folder, its certificate, its refusals and its stop.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "partner_process.h"
#include "platform/net/curl_http_client.h"

namespace partners {
namespace {

namespace fs = std::filesystem;
using testing::PartnerProcess;
using testing::TempDir;

// A missing file gives an empty string rather than an error, so a comparison with expected text
// fails on its own.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the permission bits alone, so a regular file's 0100600 becomes 0600. For a missing file
// the zeroed struct gives 0, which matches none of the expected modes.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Options for a client that checks the server against the given CA file, so a successful fetch
// also proves that the certificate chain holds.
platform::net::CurlHttpOptions trusting(const std::string& ca_file) {
  platform::net::CurlHttpOptions options;
  options.ca_file = ca_file;
  return options;
}

// Drives the client on the test's own thread until the request is done or 30 seconds have passed.
// It may return an unfinished request, so callers check the outcome themselves; one that is
// already done comes back at once.
std::shared_ptr<platform::HttpRequest> fetch(platform::HttpClient& client,
                                             std::shared_ptr<platform::HttpRequest> request) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request->done && std::chrono::steady_clock::now() < deadline) {
    client.wait(0.05);
    client.poll();
  }
  return request;
}

TEST(PartnerState, CreatesItsCaOnceAndKeepsKeysPrivate) {
  TempDir state;
  std::string first_ca;
  {
    // The inner scope ends this process before the second one starts on the same folder, so the
    // second finds only what was left on disk.
    PartnerProcess partner({}, state.path());
    EXPECT_EQ(fs::path(partner.ca_file()), state.path() / "ca.pem");
    EXPECT_THAT(partner.base_url(), ::testing::MatchesRegex("https://127\\.0\\.0\\.1:[0-9]+"));
    EXPECT_EQ(mode_of(state.path() / "ca-key.pem"), 0600u);
    EXPECT_EQ(mode_of(state.path() / "server-key.pem"), 0600u);
    EXPECT_EQ(mode_of(state.path()), 0700u);
    first_ca = read_file(state.path() / "ca.pem");
    EXPECT_EQ(partner.stop(), 0) << "SIGTERM stops it cleanly";
  }
  PartnerProcess again({}, state.path());
  EXPECT_EQ(read_file(state.path() / "ca.pem"), first_ca) << "a trusted CA stays the same across starts";
  platform::net::CurlHttpClient client(trusting(again.ca_file()));
  // The second start must also hold a server certificate that fits the CA it kept, which this
  // verified fetch shows.
  auto r = fetch(client, client.get(again.base_url() + "/vantorminer/info.txt"));
  EXPECT_TRUE(r->success) << r->error;
}

// Two folders get a CA each, then one's server certificate and key are put into the other. The
// pair matches itself, so only a check against the folder's own CA can tell that it has to be
// replaced.
TEST(PartnerState, ReplacesAServerCertificateThatItsCaDidNotSign) {
  TempDir state;
  { PartnerProcess partner({}, state.path()); }
  TempDir other;
  { PartnerProcess partner({}, other.path()); }
  fs::copy_file(other.path() / "server.pem", state.path() / "server.pem", fs::copy_options::overwrite_existing);
  // The key is copied along with the certificate; a certificate alone would fail for not matching
  // its key, which is another case than the one meant here.
  fs::copy_file(other.path() / "server-key.pem", state.path() / "server-key.pem", fs::copy_options::overwrite_existing);
  PartnerProcess partner({}, state.path());
  platform::net::CurlHttpClient client(trusting(partner.ca_file()));
  auto r = fetch(client, client.get(partner.base_url() + "/vantorminer/info.txt"));
  EXPECT_TRUE(r->success) << r->error;
}

TEST(PartnerState, EncodedDotSegmentsDoNotLeaveTheContentFolder) {
  PartnerProcess partner({"--http"});
  EXPECT_EQ(partner.ca_file(), "");
  platform::net::CurlHttpClient client;
  // The first path decodes to a climb out by "..", the second leaves the folder and comes back in,
  // the third hides a slash behind "..", and the last decodes to a part that starts with a slash,
  // which as an absolute path could replace the folder it is joined to.
  for (const std::string path : {"/vantorminer/%2E%2E/%2E%2E/CMakeLists.txt", "/%2e%2e/content/vantorminer/info.txt",
                                 "/vantorminer/..%2Finfo.txt", "/vantorminer/%2Fetc%2Fpasswd"}) {
    auto r = fetch(client, client.get(partner.base_url() + path));
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_FALSE(r->success) << path;
  }
  // Shows that the 404s above come from the paths, since the plain path to the same document
  // works.
  auto ok = fetch(client, client.get(partner.base_url() + "/vantorminer/info.txt"));
  EXPECT_TRUE(ok->success) << ok->error;
}

// The whole answer to one plain-HTTP request with `method` for `path`, read until the server closes.
std::string ask(int port, const std::string& method, const std::string& path) {
  // A bare socket, so that the test sees the exact bytes, including any that wrongly follow a HEAD
  // answer. If the connection fails the result is empty, and the callers' checks on the status
  // line fail.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    // "Connection: close" makes the server end the connection after its answer; the read loop
    // below relies on that to finish.
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char chunk[4096];
      for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return answer;
}

TEST(PartnerState, AHeadRequestIsAnsweredAsItsGetWithoutTheBody) {
  PartnerProcess partner({"--http"});
  const std::string get = ask(partner.port(), "GET", "/vantorminer/info.txt");
  const std::string head = ask(partner.port(), "HEAD", "/vantorminer/info.txt");
  ASSERT_TRUE(get.starts_with("HTTP/1.1 200")) << get;
  ASSERT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
  const std::size_t get_end = get.find("\r\n\r\n");
  ASSERT_NE(get_end, std::string::npos);
  // The blank line that ends the headers must be the last thing received.
  EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "a body came after the headers:\n" << head;
  // Returns the whole header line without its line end, for example "Content-Length: 12", or an
  // empty string when there is none.
  const auto length = [](const std::string& answer) {
    const std::size_t at = answer.find("Content-Length: ");
    return at == std::string::npos ? std::string() : answer.substr(at, answer.find("\r\n", at) - at);
  };
  // Without this, two answers that both lack the header would compare as equal.
  EXPECT_FALSE(length(get).empty());
  EXPECT_EQ(length(head), length(get));
  EXPECT_TRUE(ask(partner.port(), "HEAD", "/vantorminer/nothing-here.txt").starts_with("HTTP/1.1 404"));
}

TEST(PartnerState, RelayRecordsEachNoticeAsOneJsonLine) {
  PartnerProcess partner({"--http"});
  platform::net::CurlHttpClient client;
  const std::string relay = partner.base_url() + "/mailondrell/mail.php";
  // The fields are sent with "b" ahead of "a", so a store that sorted them by name would be caught
  // below.
  auto first = fetch(client, client.post_form(relay, {{"b", "2"}, {"a", "1"}}));
  // A form without fields is still a notice and gets a line of its own, with an empty list.
  auto second = fetch(client, client.post_form(relay, {}));
  EXPECT_EQ(first->body, "0");
  EXPECT_EQ(second->body, "0");
  auto get = fetch(client, client.get(relay));
  EXPECT_EQ(get->status, 405) << "the relay takes posts only";

  // The file can be read while the server runs, because the relay answers only after it has
  // appended the notice.
  std::ifstream in(partner.notices_file());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // Parsed in order, as the default json type sorts its keys and would hide which one was written
  // first.
  const auto one = nlohmann::ordered_json::parse(lines[0]);
  EXPECT_EQ(one["fields"].dump(), R"([["b","2"],["a","1"]])");
  EXPECT_EQ(one.begin().key(), "fields");
  EXPECT_TRUE(one["received"].is_string());
  EXPECT_EQ(nlohmann::json::parse(lines[1])["fields"].dump(), "[]");
  EXPECT_EQ(mode_of(partner.notices_file()), 0600u) << "notices carry personal data";
}

// Starts once on a path with three missing folders, then loosens the key files by hand and starts
// again. The second start has to tighten the modes without making a new CA.
TEST(PartnerState, MakesEveryMissingFolderPrivateAndNarrowsKeysOthersCouldRead) {
  TempDir root;
  const fs::path state = root.path() / "above" / "qzt-miner" / "partners";
  std::string ca;
  {
    PartnerProcess partner({}, state);
    ca = read_file(state / "ca.pem");
  }
  for (const fs::path& folder : {root.path() / "above", root.path() / "above" / "qzt-miner", state})
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  // One key is opened to everyone and the other to its group only, so both degrees of being too
  // open are covered.
  fs::permissions(state / "ca-key.pem", fs::perms(0644));
  fs::permissions(state / "server-key.pem", fs::perms(0640));
  PartnerProcess again({}, state);
  EXPECT_EQ(mode_of(state / "ca-key.pem"), 0600u);
  EXPECT_EQ(mode_of(state / "server-key.pem"), 0600u);
  EXPECT_EQ(read_file(state / "ca.pem"), ca) << "the same CA, only narrowed";
}

// The link is in place before the server starts, so the first append meets it. The victim's
// unchanged text shows that nothing was written through the link.
TEST(PartnerState, ASymlinkAtTheNoticesFileIsNotFollowed) {
  TempDir state, elsewhere;
  const fs::path victim = elsewhere.path() / "victim.txt";
  std::ofstream(victim) << "keep me\n";
  fs::create_symlink(victim, state.path() / "notices.jsonl");
  PartnerProcess partner({"--quiet"}, state.path());
  platform::net::CurlHttpClient client(trusting(partner.ca_file()));
  auto r = fetch(client, client.post_form(partner.base_url() + "/mailondrell/mail.php", {{"apps", "someone"}}));
  // The append fails, and the relay then answers 500 with "1" in place of "0".
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->body, "0") << "a notice that was not recorded is not accepted";
  EXPECT_EQ(read_file(victim), "keep me\n");
}

TEST(PartnerState, StopsAtOnceEvenWhileAnswersAreDelayed) {
  // Ten minutes, far more than the 30 seconds fetch() waits, so an answer that ends within the
  // test can only have been ended by the stop.
  PartnerProcess partner({"--delay", "600"});
  platform::net::CurlHttpClient client(trusting(partner.ca_file()));
  auto r = client.get(partner.base_url() + "/vantorminer/info.txt");
  // Up to 50 short waits give the request time to reach the server and be held back there;
  // stopping earlier could miss the case.
  for (int i = 0; i < 50 && !r->done; ++i) {
    client.wait(0.01);
    client.poll();
  }
  EXPECT_FALSE(r->done);
  EXPECT_EQ(partner.stop(), 0);
  // On a stop the server resumes the held-back connection and drops it without an answer, so the
  // request is done but is not expected to have succeeded.
  fetch(client, r);
  EXPECT_TRUE(r->done) << "the stop ended the delayed answer too";
}

// The documents are found beside the program's bin folder, as installed, and the build tree holds
// them there too, so a build folder anywhere (not only inside the repo) finds them.
TEST(PartnerState, FindsItsDocumentsWhereTheInstalledLayoutHasThem) {
  // Two steps up from the program, past its bin folder, lies the root that share is looked for in.
  const fs::path built = PartnerProcess::executable();
  EXPECT_TRUE(fs::is_directory(built.parent_path().parent_path() / "share" / "qzt-miner" / "content" / "vantorminer"))
      << "the build tree holds the documents beside the program's folder";

  TempDir prefix;
  fs::create_directories(prefix.path() / "bin");
  fs::create_directories(prefix.path() / "share" / "qzt-miner" / "content" / "vantorminer");
  // A text unlike that of the real document, so the last check can tell which content folder the
  // server used.
  std::ofstream(prefix.path() / "share" / "qzt-miner" / "content" / "vantorminer" / "info.txt") << "installed\n";
  fs::copy_file(built, prefix.path() / "bin" / "qzt-partners");
  ::setenv("QZT_PARTNERS", (prefix.path() / "bin" / "qzt-partners").c_str(), 1);
  // Started while QZT_PARTNERS names the copied program; the variable is cleared right after, so
  // that later tests in this process do not pick up a path in a deleted folder.
  PartnerProcess partner({"--http", "--quiet"});
  ::unsetenv("QZT_PARTNERS");
  platform::net::CurlHttpClient client;
  auto r = fetch(client, client.get(partner.base_url() + "/vantorminer/info.txt"));
  EXPECT_EQ(r->body, "installed\n") << r->error;
}

// Six servers starting at once on a fresh state folder, three times over: one CA comes out of it,
// its key is the one beside it, and every server's certificate verifies against it.
TEST(PartnerState, ServersStartingAtOnceOnAFreshFolderAgreeOnOneCa) {
  // The outcome depends on timing, so several rounds, each with a new folder, give a race more
  // chances to show.
  for (int round = 0; round < 3; ++round) {
    TempDir state;
    // Both vectors get their full size before the threads start, and each thread writes only the
    // slot of its own index, so no lock is needed.
    std::vector<std::unique_ptr<PartnerProcess>> partners(6);
    std::vector<std::string> failures(partners.size());
    std::vector<std::thread> starts;
    for (std::size_t i = 0; i < partners.size(); ++i)
      starts.emplace_back([&, i] {
        // An exception leaving a thread's function would end the whole test program, so its text
        // is kept and checked after the join.
        try {
          partners[i] = std::make_unique<PartnerProcess>(std::vector<std::string>{"--quiet"}, state.path());
        } catch (const std::exception& e) {
          failures[i] = e.what();
        }
      });
    // All threads are joined before the first ASSERT, which returns from the test when it fails;
    // destroying a thread that is still joinable would terminate the program.
    for (std::thread& start : starts) start.join();
    for (const std::string& failure : failures) ASSERT_EQ(failure, "") << "round " << round;
    const std::string ca = read_file(state.path() / "ca.pem");
    for (auto& partner : partners) {
      // Every server is checked against the one ca.pem left on disk, so a server that kept a CA of
      // its own, later overwritten, fails here.
      platform::net::CurlHttpClient client(trusting((state.path() / "ca.pem").string()));
      auto r = fetch(client, client.get(partner->base_url() + "/vantorminer/info.txt"));
      EXPECT_TRUE(r->success) << "round " << round << ": " << r->error;
    }
    // Ends all six before the next start, so that the last server works from the files alone.
    partners.clear();
    // A further start keeps the CA only if its key belongs to it, so an unchanged ca.pem shows
    // that the two files come from the same server.
    PartnerProcess after({"--quiet"}, state.path());
    EXPECT_EQ(read_file(state.path() / "ca.pem"), ca) << "round " << round << ": ca.pem did not match ca-key.pem";
  }
}

}  // namespace
}  // namespace partners
