// The web build's HTTP client under Node: what its JavaScript side reports reaches the request,
// the failure's kind beside its words.

#include "platform/web/web_http_client.h"

#include <gtest/gtest.h>

namespace platform::web {
namespace {

TEST(WebHttpClient, AFailureReachesTheRequestByItsKind) {
  WebHttpClient client;
  auto refused = client.get("ftp://127.0.0.1/vantorminer/supply.txt");
  auto posted = client.post_form("gopher://127.0.0.1/mailondrell/mail.php", {{"apps", "x"}});
  client.wait(30);  // Node runs the requests here, in its helper
  client.poll();
  for (const auto& r : {refused, posted}) {
    ASSERT_TRUE(r->done) << r->url;
    EXPECT_FALSE(r->success) << r->url;
    EXPECT_EQ(r->status, 0) << r->url;
    EXPECT_EQ(r->failure, HttpFailure::Invalid) << r->url << ": " << r->error;
    EXPECT_EQ(r->error.rfind("Unsupported address", 0), 0u) << r->error;
  }
  EXPECT_FALSE(client.busy());
}

}  // namespace
}  // namespace platform::web
