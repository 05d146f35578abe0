// The relay as a peer on the network sees it: what it takes, what it keeps and where it stops;
// and what every answer and every log line of the partner looks like.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "partner_process.h"
#include "platform/net/form_encoding.h"
#include "raw_connection.h"

namespace partners {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::answer_header;
using testing::answer_status;
using testing::PartnerProcess;
using testing::RawConnection;
using testing::TempDir;

// A file that cannot be opened reads as an empty string, so a notices file that was never made
// counts as no lines.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a", so a record cut short
// would be missing from the counts below.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// One request on its own connection; the whole answer.
std::string exchange(int port, const std::string& request) {
  RawConnection peer(port);
  if (!peer.send(request)) return {};
  return peer.read_all();
}

// An empty content_type leaves the header out altogether, which is how the missing type is tested.
// The length is taken from the body, so the two agree in each request made here.
std::string post(const std::string& content_type, const std::string& body) {
  std::string request = "POST /mailondrell/mail.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!content_type.empty()) request += "Content-Type: " + content_type + "\r\n";
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The path goes into the request line as it is, so callers write special bytes as percent escapes.
std::string get(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// The body starts after the first blank line; an answer without one gives an empty string.
std::string body_of(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

constexpr const char* kForm = "application/x-www-form-urlencoded";

TEST(PartnerRelay, TakesOnlyFormBodiesUnder8KiB) {
  PartnerProcess partner({"--http", "--quiet"});
  // 5 + 8186 = 8191 bytes, exactly kMaxBodyBytes: the longest body still accepted. One more "a"
  // makes the 413 case below.
  const std::string filler = "apps=" + std::string(8191 - 5, 'a');
  struct Case {
    std::string type;
    std::string body;
    int status;
  };
  // The 20000 bytes of text/plain expect 413 and not 415, so size counts before type. The type
  // with an "x" at its end rules out a mere prefix match, while the last two cases allow a
  // parameter and capital letters.
  const Case cases[] = {
      {"text/plain", "apps=a", 415},
      {"", "apps=a", 415},
      {"multipart/form-data; boundary=x", "--x--", 415},
      {"application/x-www-form-urlencodedx", "apps=a", 415},
      {kForm, filler + "a", 413},
      {kForm, "apps=" + std::string(100000, 'b'), 413},
      {"text/plain", std::string(20000, 'c'), 413},
      {"application/x-www-form-urlencoded;charset=UTF-8", "apps=one", 200},
      {"Application/X-WWW-Form-Urlencoded", filler, 200},
  };
  int accepted = 0;
  for (const Case& c : cases) {
    const std::string answer = exchange(partner.port(), post(c.type, c.body));
    EXPECT_EQ(answer_status(answer), c.status) << c.type << ", " << c.body.size() << " bytes";
    if (c.status == 200) {
      EXPECT_EQ(body_of(answer), "0");
      ++accepted;
    }
  }
  // Refused posts must leave no line, so the file holds one for each 200 and no more.
  EXPECT_EQ(lines_of(read_file(partner.notices_file())).size(), static_cast<std::size_t>(accepted));
}

// 200 posts of 1 MiB of text, as a flood came: none of them reaches the file.
TEST(PartnerRelay, AFloodOfLargePostsLeavesTheNoticesFileAsItWas) {
  PartnerProcess partner({"--http", "--quiet"});
  const std::string mebibyte(1024 * 1024, 'x');
  for (int i = 0; i < 200; ++i) {
    RawConnection peer(partner.port());
    // The result of send is ignored because the server may refuse the post and close before it has
    // taken the whole mebibyte.
    peer.send(post("text/plain", mebibyte), 2s);
    EXPECT_EQ(answer_status(peer.read_all()), 413) << "post " << i;
  }
  std::error_code missing;
  // With an error_code, file_size returns this value when it fails, as it does for a file that
  // does not exist: the refused posts did not even create it.
  EXPECT_EQ(fs::file_size(partner.notices_file(), missing), static_cast<std::uintmax_t>(-1));
}

TEST(PartnerRelay, TheNoticesFileStopsAtItsCapAndSaysWhy) {
  // Declared before the partner, the folders are destroyed after it, so the process has ended
  // before they are removed.
  TempDir state, logs;
  const fs::path log = logs.path() / "stderr.txt";
  PartnerProcess partner({"--http", "--notices-cap", "4096"}, state.path(), log);
  // A line holds the value twice, in "fields" and in "form", so it takes over 400 bytes. At most
  // ten fit into 4096, and 40 posts are sure to reach the cap.
  const std::string notice = "apps=" + std::string(200, 'n');
  int answered_0 = 0;
  int refused = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string answer = exchange(partner.port(), post(kForm, notice));
    if (answer_status(answer) == 200 && body_of(answer) == "0") ++answered_0;
    if (answer_status(answer) == 503) ++refused;
  }
  EXPECT_GT(answered_0, 5);
  // Each post is either recorded and answered "0" or refused with 503; a third outcome would leave
  // the sum short.
  EXPECT_EQ(answered_0 + refused, 40);
  EXPECT_LE(fs::file_size(partner.notices_file()), 4096u);
  EXPECT_EQ(lines_of(read_file(partner.notices_file())).size(), static_cast<std::size_t>(answered_0));
  // stop() waits for the process to exit, so the log is complete when it is read.
  partner.stop();
  EXPECT_NE(read_file(log).find("notices.jsonl has reached its cap of 4096 bytes"), std::string::npos)
      << read_file(log);
}

// A value's bytes come back exactly from the line's "form", UTF-8 or not; "fields" stays text.
TEST(PartnerRelay, KeepsTheExactBytesOfEveryField) {
  PartnerProcess partner({"--http", "--quiet"});
  // %E9 alone is not UTF-8 while %C3%A9 is; %FF puts such a byte into a name, and the last bytes
  // of that value are a NUL, "b" and a newline. The plus sign stands for a space.
  const std::string body = "miner=%E9t%C3%A9&%FFname=a%00b%0A&apps=plain+text";
  ASSERT_EQ(body_of(exchange(partner.port(), post(kForm, body))), "0");
  const std::vector<std::string> lines = lines_of(read_file(partner.notices_file()));
  // The newline inside a value must not split the record in two.
  ASSERT_EQ(lines.size(), 1u);
  const nlohmann::json line = nlohmann::json::parse(lines[0]);
  const std::vector<platform::FormField> kept = platform::net::form_decode(line["form"].get<std::string>());
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].name, "miner");
  EXPECT_EQ(kept[0].value, "\xE9t\xC3\xA9");
  EXPECT_EQ(kept[1].name, "\xFFname");
  // The length is given because a std::string made from the bare literal would end at the NUL.
  EXPECT_EQ(kept[1].value, std::string("a\0b\n", 4));
  EXPECT_EQ(kept[2].value, "plain text");
  // Only the lone E9 byte turns into U+FFFD, which is EF BF BD in UTF-8; the valid C3 A9 after it
  // stays.
  EXPECT_EQ(line["fields"][0][1], "\xEF\xBF\xBDt\xC3\xA9") << "the text form shows what cannot be read as U+FFFD";
  EXPECT_EQ(line["fields"][2].dump(), R"(["apps","plain text"])");
}

TEST(PartnerLog, ARequestPathCannotForgeLogLines) {
  TempDir state, logs;
  const fs::path log = logs.path() / "stderr.txt";
  PartnerProcess partner({"--http"}, state.path(), log);
  // Decoded, the path holds a newline followed by what looks like a complete log line of the
  // server, then a carriage return, an escape sequence, a backslash and a tab.
  const std::string answer =
      exchange(partner.port(), get("/vantorminer/x%0Aqzt-partners:%20GET%20/forged%20-%3E%20200%0D%1B[2J%5C%09"));
  EXPECT_EQ(answer_status(answer), 404);
  partner.stop();
  const std::string text = read_file(log);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "an escape byte reached the log";
  EXPECT_EQ(text.find('\r'), std::string::npos);
  int mentions = 0;
  for (const std::string& line : lines_of(text)) {
    // The forged text carries this prefix too, so the check alone would not catch it; the count of
    // mentions and the escaped form do.
    EXPECT_TRUE(line.starts_with("qzt-partners: ")) << line;
    if (line.find("forged") == std::string::npos) continue;
    ++mentions;
    // The control bytes show as escapes and the backslash is doubled, all on the line that ends
    // with the real status, 404.
    EXPECT_NE(line.find(R"(x\nqzt-partners: GET /forged -> 200\r\u001B[2J\\\t -> 404)"), std::string::npos) << line;
  }
  EXPECT_EQ(mentions, 1) << text;
}

// Works out the expected hash apart from the server's own code, so that the test compares two
// separate results.
std::string sha256_base64(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  unsigned char encoded[4 * EVP_MAX_MD_SIZE / 3 + 4];
  const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

TEST(PartnerAnswers, EveryAnswerSaysNosniffAndThePageCarriesItsScriptsHash) {
  TempDir web;
  // The newlines at both ends belong to the hashed content; a hash of trimmed text would not
  // match.
  const std::string script = "\n  window.started = 1;\n";
  const std::string style = "\nbody { margin: 0 }\n";
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the server starts.
  std::ofstream(web.path() / "index.html")
      << "<!doctype html><html><head><script>" << script << "</script><script src=\"app.js\" defer></script><style>"
      << style << "</style></head><body></body></html>\n";
  std::ofstream(web.path() / "app.js") << "window.app = 1;\n";
  PartnerProcess partner({"--http", "--quiet", "--web", web.path().string(), "--status", "/gone=410"});
  // The checks below pick answers by position: 3 is the script file and 6 is the page. The others
  // cover a document, a missing one, a forced status, and a relay post taken and one refused.
  const std::string answers[] = {
      exchange(partner.port(), get("/vantorminer/info.txt")),
      exchange(partner.port(), get("/vantorminer/nothing-here.txt")),
      exchange(partner.port(), get("/gone")),
      exchange(partner.port(), get("/app.js")),
      exchange(partner.port(), post(kForm, "apps=a")),
      exchange(partner.port(), post("text/plain", "apps=a")),
      exchange(partner.port(), get("/")),
  };
  for (const std::string& answer : answers) {
    ASSERT_NE(answer_status(answer), 0);
    EXPECT_EQ(answer_header(answer, "X-Content-Type-Options"), "nosniff") << answer.substr(0, answer.find("\r\n"));
  }
  const std::string& page = answers[6];
  ASSERT_EQ(answer_status(page), 200);
  const std::string policy = answer_header(page, "Content-Security-Policy");
  // The hash must come directly after 'self', so the script with a src attribute may not put one
  // before it.
  EXPECT_NE(policy.find("script-src 'self' 'sha256-" + sha256_base64(script) + "'"), std::string::npos) << policy;
  EXPECT_NE(policy.find("'sha256-" + sha256_base64(style) + "'"), std::string::npos) << policy;
  EXPECT_EQ(answer_header(answers[3], "Content-Security-Policy"), "") << "a script needs no page policy";
}

}  // namespace
}  // namespace partners
