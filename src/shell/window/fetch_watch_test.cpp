// Why the documents did not load, as the window tells it.

#include "shell/window/fetch_watch.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_http.h"

namespace shell::window {
namespace {

// The classifier goes by wording alone, so these samples pin the phrases it must know. Their
// capitals also exercise the lowering, as the phrases it compares with are lower case.
TEST(FetchWatch, ErrorsAreToldApartByWhatAPersonCanDo) {
  struct Case {
    const char* error;
    FetchProblem problem;
  };
  for (const Case& c : {
           Case{"SSL certificate problem: unable to get local issuer certificate", FetchProblem::Untrusted},
           Case{"SSL peer certificate or SSH remote key was not OK", FetchProblem::Untrusted},
           Case{"Connection refused: Failed to connect to 127.0.0.1 port 8443", FetchProblem::Unreachable},
           Case{"Cannot connect: Network is unreachable", FetchProblem::Unreachable},
           Case{"Cannot resolve host partners.example", FetchProblem::Unreachable},
           Case{"Timeout: Operation timed out", FetchProblem::Unreachable},
           Case{"Document too large: larger than 8 MiB (8388608 bytes)", FetchProblem::Other},
           Case{"HTTP 404", FetchProblem::Other},
       }) {
    EXPECT_EQ(classify_fetch_error(c.error), c.problem) << c.error;
  }
}

TEST(FetchWatch, TheFirstFailedDocumentBecomesOneNoticeAnAnsweredErrorNone) {
  auto fake = std::make_unique<platform::testing::FakeHttpClient>();
  // Taken before the move: the watch then owns the fake, but the object stays where it is, so the
  // reference holds for as long as `watch` lives.
  platform::testing::FakeHttpClient& http = *fake;
  FetchWatch watch(std::move(fake));
  auto answered = watch.get("https://127.0.0.1:8443/vantorminer/rules.txt");
  auto refused = watch.get("https://127.0.0.1:8443/vantorminer/info.txt");
  auto untrusted = watch.get("https://127.0.0.1:8443/vantorminer/terms/terms.txt");
  // Only this request is settled before the first poll, so the other two stay watched. Its status
  // of 500 rules out a notice whatever the error text says.
  http.answer(answered, 500, "500 Internal Server Error\n");
  watch.poll();
  EXPECT_FALSE(watch.take_notice().has_value()) << "the server answered: not a connection problem";

  // Both fail before the same poll, and `refused` was requested first, so its notice is the one
  // kept and `untrusted` is passed over.
  http.fail(refused, "Connection refused: Failed to connect to 127.0.0.1 port 8443");
  http.fail(untrusted, "SSL certificate problem: self-signed certificate in certificate chain");
  watch.poll();
  const auto notice = watch.take_notice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->title, "The partner server cannot be reached");
  EXPECT_NE(notice->text.find("https://127.0.0.1:8443"), std::string::npos) << notice->text;
  EXPECT_FALSE(watch.take_notice().has_value()) << "taken once";

  // A fresh watch is needed for the trust message, because the first one raises no more notices
  // after its first.
  auto fake2 = std::make_unique<platform::testing::FakeHttpClient>();
  platform::testing::FakeHttpClient& http2 = *fake2;
  FetchWatch second(std::move(fake2));
  // The test keeps no pointer to this request; the watch's own shared pointer is what poll()
  // examines.
  http2.fail(second.get("https://127.0.0.1:8443/vantorminer/supply.txt"),
             "SSL certificate problem: self-signed certificate in certificate chain");
  second.poll();
  const auto trust = second.take_notice();
  ASSERT_TRUE(trust.has_value());
  EXPECT_EQ(trust->title, "The partner server is not trusted");
  EXPECT_NE(trust->text.find("--ca-file"), std::string::npos);
}

}  // namespace
}  // namespace shell::window
