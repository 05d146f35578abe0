// Why the documents did not load, as the window tells it.

#include "shell/window/fetch_watch.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_http.h"

namespace shell::window {
namespace {

// By the client's kind of failure, never by its words: these say nothing the kind does not.
TEST(FetchWatch, FailuresAreToldApartByWhatAPersonCanDo) {
  using platform::HttpFailure;
  struct Case {
    HttpFailure failure;
    const char* title;  // empty: no notice
  };
  for (const Case& c : {
           Case{HttpFailure::Untrusted, "The partner server is not trusted"},
           Case{HttpFailure::Unreachable, "The partner server cannot be reached"},
           Case{HttpFailure::TimedOut, "The partner server cannot be reached"},
           Case{HttpFailure::Dropped, "The partner server cannot be reached"},
           Case{HttpFailure::TooLarge, ""},
           Case{HttpFailure::RedirectRefused, ""},
           Case{HttpFailure::Cancelled, ""},
           Case{HttpFailure::Invalid, ""},
           Case{HttpFailure::Failed, ""},
       }) {
    // Success and status keep their defaults, which must read as "no answer", or fetch_notice()
    // would return before it looks at the kind.
    platform::HttpRequest failed;
    failed.url = "https://127.0.0.1:8443/vantorminer/supply.txt";
    failed.done = true;
    failed.failure = c.failure;
    failed.error = "words of the client";
    const auto notice = fetch_notice(failed);
    // The conditional yields a std::string, so the text is compared and not the pointers; no
    // notice counts as the empty title.
    EXPECT_EQ(notice ? notice->title : "", c.title) << static_cast<int>(c.failure);
    if (notice) {
      EXPECT_NE(notice->text.find("https://127.0.0.1:8443"), std::string::npos) << notice->text;
      // The client's own words come last, after a blank line, for both kinds of notice.
      EXPECT_TRUE(notice->text.ends_with("\n\nwords of the client")) << notice->text;
    }
  }
  // A 404 leaves fetch_notice() at its first check, before the switch on the kind.
  platform::HttpRequest answered;
  answered.done = true;
  answered.status = 404;
  answered.failure = HttpFailure::Status;
  EXPECT_FALSE(fetch_notice(answered).has_value()) << "it answered: the log has it";
}

TEST(FetchWatch, TheFirstFailedDocumentBecomesOneNoticeAnAnsweredErrorNone) {
  auto fake = std::make_unique<platform::testing::FakeHttpClient>();
  // Taken before the move below: the fake then belongs to the watch, and this reference stays good
  // as long as the watch lives.
  platform::testing::FakeHttpClient& http = *fake;
  FetchWatch watch(std::move(fake));
  auto answered = watch.get("https://127.0.0.1:8443/vantorminer/rules.txt");
  auto refused = watch.get("https://127.0.0.1:8443/vantorminer/info.txt");
  auto untrusted = watch.get("https://127.0.0.1:8443/vantorminer/terms/terms.txt");
  // Only this request is finished at the first poll. It is dropped without a notice, so noticed_
  // stays false and the two others are still watched.
  http.answer(answered, 500, "500 Internal Server Error\n");
  watch.poll();
  EXPECT_FALSE(watch.take_notice().has_value()) << "the server answered: not a connection problem";

  // No kind is passed here, so the title expected below relies on the fake's default being one of
  // those that mean the server cannot be reached.
  http.fail(refused, "Connection refused: Failed to connect to 127.0.0.1 port 8443");
  http.fail(untrusted, "SSL certificate problem: self-signed certificate in certificate chain",
            platform::HttpFailure::Untrusted);
  // Both failures are found by this one poll. The refused request was asked for first, so it gives
  // the notice, and the untrusted one is dropped without one.
  watch.poll();
  const auto notice = watch.take_notice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->title, "The partner server cannot be reached");
  EXPECT_NE(notice->text.find("https://127.0.0.1:8443"), std::string::npos) << notice->text;
  EXPECT_FALSE(watch.take_notice().has_value()) << "taken once";

  // The untrusted case needs a watch of its own, because the first has had its notice and will not
  // raise another.
  auto fake2 = std::make_unique<platform::testing::FakeHttpClient>();
  platform::testing::FakeHttpClient& http2 = *fake2;
  FetchWatch second(std::move(fake2));
  // The pointer returned by get() is not kept here; the watch holds its own share of the request,
  // so poll() still finds it.
  http2.fail(second.get("https://127.0.0.1:8443/vantorminer/supply.txt"),
             "SSL certificate problem: self-signed certificate in certificate chain", platform::HttpFailure::Untrusted);
  second.poll();
  const auto trust = second.take_notice();
  ASSERT_TRUE(trust.has_value());
  EXPECT_EQ(trust->title, "The partner server is not trusted");
  EXPECT_NE(trust->text.find("--ca-file"), std::string::npos);
}

}  // namespace
}  // namespace shell::window
