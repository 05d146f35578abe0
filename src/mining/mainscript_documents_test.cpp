// The five documents fetched at start-up.
#include <gtest/gtest.h>

#include "mining/main_screen_fixture.h"

namespace app {
namespace {

using testing::kR1;
using testing::kR2;
using testing::MainScreen;

struct Document {
  const char* path;
  const char* label;
};

// Kept in the order start-up sends the requests, which the expected log of the unreachable-server
// test relies on. The label is not always named after the file: info.txt goes to textItem.
const std::vector<Document> kDocuments{
    {"/vantorminer/supply.txt", "supply"},     {"/vantorminer/info.txt", "textItem"},
    {"/vantorminer/rules.txt", "rules"},       {"/vantorminer/privacy/privacy.txt", "privacy"},
    {"/vantorminer/terms/terms.txt", "terms"},
};

TEST(MainscriptDocuments, FiveGetsInOrderAtStartUp) {
  MainScreen s;
  s.step();
  std::vector<std::string> urls;
  for (const auto& sent : s.f.http.sent()) {
    EXPECT_EQ(sent.request->method, "GET");
    urls.push_back(sent.request->url);
  }
  EXPECT_EQ(urls,
            (std::vector<std::string>{
                "https://content.test/vantorminer/supply.txt", "https://content.test/vantorminer/info.txt",
                "https://content.test/vantorminer/rules.txt", "https://content.test/vantorminer/privacy/privacy.txt",
                "https://content.test/vantorminer/terms/terms.txt"}));
  // Five seconds of further frames and ticks must add no request.
  s.f.run_until(5);
  EXPECT_EQ(s.f.http.sent().size(), 5u) << "each is fetched once";
}

TEST(MainscriptDocuments, EachShowsAndLogsItsBodyWhenItArrives) {
  MainScreen s;
  s.step();
  std::vector<std::string> expected_log;
  // Answered last to first, one a frame: each ends when its answer comes.
  for (auto it = kDocuments.rbegin(); it != kDocuments.rend(); ++it) {
    // The outer spaces and the line break would reveal any trimming or reformatting on the way to
    // the label or the log.
    const std::string body = std::string("  Text of ") + it->label + "\nsecond line  ";
    s.f.http.answer(s.request(it->path), 200, body);
    s.step();
    EXPECT_EQ(s.text(it->label), body) << "shown unchanged";
    expected_log.push_back(body);
    EXPECT_EQ(s.log(), expected_log);
  }
}

// An answer with an error status counts as a failure even though it has a body: the error text is
// logged, and the body reaches neither the label nor the log. The five log lines are four
// documents and one error.
TEST(MainscriptDocuments, AnErrorStatusOnRulesOnlyLeavesRulesAlone) {
  MainScreen s;
  s.step();
  for (const Document& d : kDocuments) {
    if (std::string_view(d.label) == "rules") s.f.http.answer(s.request(d.path), 404, "<html>Not Found</html>");
    else s.f.http.answer(s.request(d.path), 200, std::string("doc ") + d.label);
  }
  s.step();
  EXPECT_EQ(s.text("rules"), MainScreen::initial_text("rules"));
  for (const Document& d : kDocuments) {
    if (std::string_view(d.label) != "rules") {
      EXPECT_EQ(s.text(d.label), std::string("doc ") + d.label);
    }
  }
  EXPECT_EQ(std::count(s.log().begin(), s.log().end(), "HTTP/1.1 404"), 1);
  EXPECT_EQ(std::count(s.log().begin(), s.log().end(), "<html>Not Found</html>"), 0);
  EXPECT_EQ(s.log().size(), 5u);
}

TEST(MainscriptDocuments, UnreachableServerLogsFiveErrorsAndMiningGoesOn) {
  MainScreen s;
  s.set_slot(1, kR1);
  s.step();
  // Each error carries its label's name, so the log comparison also checks that every routine
  // reported its own failure, in start-up order.
  for (const Document& d : kDocuments)
    s.f.http.fail(s.request(d.path), std::string("Could not resolve host: content.test (") + d.label + ")");
  s.step();
  std::vector<std::string> expected;
  for (const Document& d : kDocuments) {
    EXPECT_EQ(s.text(d.label), MainScreen::initial_text(d.label));
    expected.push_back(std::string("Could not resolve host: content.test (") + d.label + ")");
  }
  EXPECT_EQ(s.log(), expected);
  // Three ticks of one R1 slot at 0.00001 each give 0.00003, shown as 3E-05.
  s.after_ticks(3);
  EXPECT_EQ(s.text("balance1"), "3E-05 QZT");
  EXPECT_EQ(s.f.http.sent().size(), 5u) << "no retry";
}

// An empty body is still a success, so it replaces the screen's initial text, and the log gains
// one empty entry rather than none.
TEST(MainscriptDocuments, AnEmptyDocumentEmptiesItsLabelAndLogsAnEmptyLine) {
  MainScreen s;
  s.step();
  s.f.http.answer(s.request("/vantorminer/info.txt"), 200, "");
  s.step();
  EXPECT_EQ(s.text("textItem"), "");
  EXPECT_EQ(s.log(), std::vector<std::string>{""});
}

TEST(MainscriptDocuments, SlowAnswersHoldNothingUp) {
  MainScreen s;
  s.set_slot(3, kR2);
  // Four ticks of one R2 slot at 0.00002 give 0.00008 while all five requests are still waiting.
  // Answers that come afterwards must still reach their labels.
  s.after_ticks(4);
  EXPECT_EQ(s.text("balance1"), "8E-05 QZT");
  EXPECT_EQ(s.scene().count("kelbm2miner(Clone)"), 1u);
  for (const Document& d : kDocuments) EXPECT_EQ(s.text(d.label), MainScreen::initial_text(d.label));
  EXPECT_TRUE(s.log().empty());
  for (const Document& d : kDocuments) s.f.http.answer(s.request(d.path), 200, "late");
  s.step();
  for (const Document& d : kDocuments) EXPECT_EQ(s.text(d.label), "late");
}

// Setting the label throws before the body is logged, so "terms body" never appears and the log
// names the failed routine instead. Terms is answered first but logged second: within one frame,
// the log does not follow the order of the answers.
TEST(MainscriptDocuments, AMissingLabelStopsItsRoutineBeforeTheLogLine) {
  MainScreen s({.left_out = {"terms"}});
  s.step();
  s.f.http.answer(s.request("/vantorminer/terms/terms.txt"), 200, "terms body");
  s.f.http.answer(s.request("/vantorminer/rules.txt"), 200, "rules body");
  s.step();
  EXPECT_EQ(s.text("rules"), "rules body");
  EXPECT_EQ(s.log(), (std::vector<std::string>{"rules body", "Mainscript.Terms: missing object: terms is not set"}));
}

}  // namespace
}  // namespace app
