/*
 * Checks the failure names in both directions, including names that match no row, and then the
 * life of an offline request from queued to failed. No network is needed.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The names are what the web build's JavaScript reports a failure by: each reads back as itself.
TEST(HttpFailureNames, EachNameReadsBackAsItsFailure) {
  // This list is written out by hand, so a new enumerator is covered only once it is added here as
  // well as to the name table.
  for (const HttpFailure failure :
       {HttpFailure::None, HttpFailure::Status, HttpFailure::Unreachable, HttpFailure::Untrusted, HttpFailure::TimedOut,
        HttpFailure::Dropped, HttpFailure::TooLarge, HttpFailure::RedirectRefused, HttpFailure::Cancelled,
        HttpFailure::Invalid, HttpFailure::Failed}) {
    EXPECT_EQ(http_failure_named(http_failure_name(failure)), failure) << http_failure_name(failure);
  }
  EXPECT_EQ(http_failure_name(HttpFailure::TimedOut), "timed-out");
  EXPECT_EQ(http_failure_named("no such failure"), HttpFailure::Failed);
  EXPECT_EQ(http_failure_named(""), HttpFailure::Failed);
}

TEST(OfflineHttpClient, EveryRequestFailsAtTheNextPoll) {
  OfflineHttpClient client;
  auto get = client.get("https://127.0.0.1:8443/vantorminer/supply.txt");
  auto post = client.post_form("https://127.0.0.1:8443/mailondrell/mail.php", {{"apps", "x"}});
  // Has to run before poll(): it shows that a request does not complete inside get().
  EXPECT_FALSE(get->done);
  client.poll();
  for (const auto& r : {get, post}) {
    EXPECT_TRUE(r->done);
    EXPECT_FALSE(r->success);
    EXPECT_EQ(r->failure, HttpFailure::Failed);
    EXPECT_EQ(r->error, "No network partner configured");
  }
}

}  // namespace
}  // namespace platform
