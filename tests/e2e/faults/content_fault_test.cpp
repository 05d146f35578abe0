// The content server misbehaving toward the real app: error statuses, slow answers, a byte a
// second, a document over the client's limit, random bytes, a connection dropped without an
// answer. A fetch that succeeds sets its label to the body and logs it; one that fails logs the
// client's description and leaves the label as the screen gave it. Frames go on meanwhile, and
// every fetch ends within the wait the script allows it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "app_run.h"
#include "partner_process.h"
#include "platform/net/utf8.h"
#include "platform/text/escaped_text.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using partners::testing::PartnerProcess;
using partners::testing::TempDir;

struct Document {
  std::string path;
  std::string label;  // the field of Mainscript that shows it
};
const std::vector<Document> kDocuments = {
    {"/vantorminer/supply.txt", "supply"},     {"/vantorminer/info.txt", "textItem"},
    {"/vantorminer/rules.txt", "rules"},       {"/vantorminer/privacy/privacy.txt", "privacy"},
    {"/vantorminer/terms/terms.txt", "terms"},
};

// The text a label has on the screen before any fetch: the screen's files are the reference.
std::string initial_text(const std::string& name) {
  std::function<std::string(const nlohmann::json&)> find = [&](const nlohmann::json& objects) -> std::string {
    for (const auto& o : objects) {
      if (o.value("name", "") == name) return o.value("text", "");
      if (o.contains("children")) {
        if (std::string t = find(o["children"]); !t.empty()) return t;
      }
    }
    return {};
  };
  for (const auto& entry : fs::directory_iterator(fs::path(QZT_SOURCE_DIR) / "assets" / "screen")) {
    const auto json = nlohmann::json::parse(read_file(entry.path()), nullptr, false);
    if (json.is_discarded() || !json.contains("objects")) continue;
    if (std::string t = find(json["objects"]); !t.empty()) return t;
  }
  return {};
}

// A quoted word of a script that stands for `text` exactly.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[7];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct ContentCase {
  std::string name;
  std::vector<std::string> partner_args;
  // Documents the content folder holds, by path; one line each, so each log line is one line.
  std::map<std::string, std::string> bodies;
  // Documents that must fail, by path: what their log line must match.
  std::map<std::string, std::string> failures;
  double settle_seconds = 20;
  // Answers held back: the screen must run before any of them arrives.
  bool slow = false;
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.name; }

std::map<std::string, std::string> plain_bodies() {
  std::map<std::string, std::string> bodies;
  for (const Document& d : kDocuments) bodies[d.path] = "The document at " + d.path + ", fetched.";
  return bodies;
}

std::vector<ContentCase> cases() {
  std::vector<ContentCase> all;
  // The statuses a content server gives in practice, five documents a run.
  const std::vector<int> statuses = {400, 401, 403, 404, 405, 408, 410, 413, 429, 500, 501, 502, 503, 504, 507};
  for (std::size_t first = 0; first < statuses.size(); first += kDocuments.size()) {
    ContentCase c{"Statuses" + std::to_string(statuses[first]), {}, plain_bodies(), {}};
    for (std::size_t i = 0; i < kDocuments.size() && first + i < statuses.size(); ++i) {
      const std::string code = std::to_string(statuses[first + i]);
      c.partner_args.insert(c.partner_args.end(), {"--status", kDocuments[i].path + "=" + code});
      c.failures[kDocuments[i].path] = "HTTP/1\\.1 " + code + " [A-Za-z][A-Za-z '-]*";
    }
    all.push_back(c);
  }
  all.push_back({"OverTheSizeLimit",
                 {"--big", "/vantorminer/info.txt"},
                 plain_bodies(),
                 {{"/vantorminer/info.txt", "Document too large: larger than 8 MiB \\(8388608 bytes\\)"}}});
  all.push_back({"ClosedWithoutAnAnswer",
                 {"--close", "/vantorminer/terms/terms.txt"},
                 plain_bodies(),
                 {{"/vantorminer/terms/terms.txt", "(No answer|Connection lost): .+"}}});
  all.push_back({"HeldBack", {"--delay", "2"}, plain_bodies(), {}, 20, true});
  // A byte a second: short documents, one of them empty, arrive whole.
  ContentCase trickle{"AByteASecond", {"--trickle"}, {}, {}, 30, true};
  const char* short_bodies[] = {"QZT", "", "ok", "4 x", "R1"};
  for (std::size_t i = 0; i < kDocuments.size(); ++i) trickle.bodies[kDocuments[i].path] = short_bodies[i];
  all.push_back(trickle);
  // Random bytes, any but the line end, of random lengths, the first empty: shown as their
  // UTF-8 repair.
  ContentCase random{"RandomBytes", {}, {}, {}};
  std::mt19937 rng(4242);
  for (std::size_t i = 0; i < kDocuments.size(); ++i) {
    std::string body(i == 0 ? 0 : rng() % 3000, '\0');
    for (char& c : body) {
      c = static_cast<char>(rng() % 256);
      if (c == '\n') c = '\r';
    }
    random.bodies[kDocuments[i].path] = body;
  }
  all.push_back(random);
  return all;
}

class ContentFaultTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentFaultTest, LabelsAndLogFollowEachFetchAndNothingHangs) {
  const ContentCase& c = GetParam();
  TempDir work;
  const fs::path content = work.path() / "content";
  for (const auto& [path, body] : c.bodies) {
    fs::create_directories((content / path.substr(1)).parent_path());
    write_file(content / path.substr(1), body);
  }
  std::vector<std::string> partner_args = {"--quiet", "--content", content.string()};
  partner_args.insert(partner_args.end(), c.partner_args.begin(), c.partner_args.end());
  PartnerProcess partner(partner_args);

  // One R1 slot, so that the mining tick shows on the balance while the fetches wait.
  std::string script = "pref set zan1 float 1.1\npref save\nstart\n";
  if (c.slow) {
    script += "wait 1.5\nexpect text Mainscript.balance1 \"2E-05 QZT\"\n";
    // An empty body is not held back: there is nothing to trickle.
    for (const Document& d : kDocuments)
      if (!c.bodies.at(d.path).empty())
        script += "expect text Mainscript." + d.label + " " + quoted(initial_text(d.label)) + "\n";
  }
  script += "settle " + std::to_string(c.settle_seconds) + "\nexpect running\n";
  std::multiset<std::string> expected_lines;
  std::vector<std::pair<std::string, std::regex>> expected_failures;
  for (const Document& d : kDocuments) {
    const std::string initial = initial_text(d.label);
    ASSERT_FALSE(initial.empty()) << "no text for " << d.label << " on the screen";
    if (auto f = c.failures.find(d.path); f != c.failures.end()) {
      script += "expect text Mainscript." + d.label + " " + quoted(initial) + "\n";
      expected_failures.emplace_back(d.path, std::regex("log: " + f->second));
    } else {
      const std::string shown = platform::net::to_valid_utf8(c.bodies.at(d.path));
      script += "expect text Mainscript." + d.label + " " + quoted(shown) + "\n";
      expected_lines.insert("log: " + platform::text::escape_text(shown));  // one line, however many the body has
    }
  }
  write_file(work.path() / "fetch.scenario", script);
  const std::vector<std::string> args = {"--seed",         "5",
                                         "--now",          "2026-12-23T14:07:00",
                                         "--content-base", partner.base_url(),
                                         "--relay-base",   partner.base_url(),
                                         "--ca-file",      partner.ca_file()};
  AppRun run(work.path() / "fetch.scenario", args, work.path() / "stderr.txt");
  // The script's own waits bound the run; past them it hangs.
  const int status = run.finish(std::chrono::milliseconds(static_cast<int>(c.settle_seconds * 1000) + 20000));
  ASSERT_EQ(describe_status(status), "exit 0") << read_file(work.path() / "stderr.txt");

  // Exactly one log line per fetch: each body that arrived, each failure's description.
  std::vector<std::string> logged;
  for (const std::string& line : run.lines())
    if (line.starts_with("log: ")) logged.push_back(line);
  ASSERT_EQ(logged.size(), kDocuments.size());
  for (const std::string& line : logged) {
    if (auto it = expected_lines.find(line); it != expected_lines.end()) {
      expected_lines.erase(it);
      continue;
    }
    auto failure = std::find_if(expected_failures.begin(), expected_failures.end(),
                                [&](const auto& f) { return std::regex_match(line, f.second); });
    ASSERT_NE(failure, expected_failures.end()) << "an unexpected log line: " << line;
    expected_failures.erase(failure);
  }
  EXPECT_TRUE(expected_lines.empty()) << "a body was not logged";
  EXPECT_TRUE(expected_failures.empty()) << "a failure was not logged";
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentFaultTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ContentCase>& i) { return i.param.name; });

}  // namespace
}  // namespace faults
