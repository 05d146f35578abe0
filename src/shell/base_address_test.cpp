/*
 * Runs both functions over tables of addresses: origins that must pass, texts that must fail with
 * a telling message, and links that must move to another base or stay. Each failure prints the
 * address it came from, so one table row can be found without a debugger. The refusals are matched
 * on a part of the message, which leaves the rest of the wording free to change.
 */
#include "shell/base_address.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(BaseAddress, AcceptsAnHttpsOriginAndPlainHttpOnlyOnLoopback) {
  for (const char* good : {"https://content.example", "https://content.example:8443", "HTTPS://Example.ORG",
                           "https://127.0.0.1:8443", "https://[2001:db8::1]:443", "http://127.0.0.1:8080",
                           "http://127.200.3.4", "http://localhost:9000", "http://LOCALHOST", "http://[::1]:8000"}) {
    const auto checked = check_base_address(good);
    EXPECT_TRUE(checked) << good << ": " << (checked ? "" : checked.error().message);
  }
}

TEST(BaseAddress, RefusesAnythingButAnOriginNamingWhatIsWrong) {
  struct Case {
    const char* address;
    const char* fault;  // a part of the message
  };
  const Case cases[] = {
      {"content.example", "https://"},
      {"ftp://content.example", "not ftp://"},
      {"https://content.example/", "remove \"/\""},
      {"https://content.example/vantorminer", "remove \"/vantorminer\""},
      {"https://content.example?x=1", "remove \"?x=1\""},
      {"https://content.example#top", "remove \"#top\""},
      {"https://user:pw@content.example", "user name or password"},
      {"https://", "no host"},
      {"https://:8443", "no host"},
      {"https://bad_host", "bad host"},
      {"https://a..b", "bad host"},
      {"https://content.example:", "bad port"},
      {"https://content.example:0", "bad port"},
      {"https://content.example:65536", "bad port"},
      {"https://content.example:80a", "bad port"},
      {"https://[::1", "closing ]"},
      {"https://[::1]x", "after the IPv6 host"},
      {"http://content.example", "loopback"},
      {"http://128.0.0.1", "loopback"},
      {"http://127.0.0", "loopback"},
      {"http://127.0.0.256", "loopback"},
      {"http://127.0.0.1.example", "loopback"},
      {"http://[::2]", "loopback"},
  };
  for (const Case& c : cases) {
    const auto checked = check_base_address(c.address);
    // ASSERT rather than EXPECT: the lines below read the error, which is there only when the
    // check failed.
    ASSERT_FALSE(checked) << c.address;
    EXPECT_TRUE(checked.error().is(platform::ErrorKind::Invalid)) << c.address;
    EXPECT_NE(checked.error().message.find(c.fault), std::string::npos) << c.address << ": " << checked.error().message;
  }
}

TEST(AtContentBase, ALinkToTheDefaultContentServerGoesToTheOneInUse) {
  // The second row has a base ending in a slash and expects a single slash at the join; the third
  // has the default itself as base, so the link comes out unchanged. The last row has no path
  // after the default address and therefore stays as it is.
  const struct {
    const char* link;
    const char* base;
    const char* opened;
  } cases[] = {
      {"https://127.0.0.1:8443/vantorminer/terms/terms.txt", "https://127.0.0.1:41234",
       "https://127.0.0.1:41234/vantorminer/terms/terms.txt"},
      {"https://127.0.0.1:8443/vantorminer/privacy/privacy.txt", "http://127.0.0.1:8080/",
       "http://127.0.0.1:8080/vantorminer/privacy/privacy.txt"},
      {"https://127.0.0.1:8443/vantorminer/terms/terms.txt", "https://127.0.0.1:8443",
       "https://127.0.0.1:8443/vantorminer/terms/terms.txt"},
      // Another server, or one that only begins like the default, is left alone.
      {"https://example.org/terms", "https://127.0.0.1:41234", "https://example.org/terms"},
      {"https://127.0.0.1:84430/x", "https://127.0.0.1:41234", "https://127.0.0.1:84430/x"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:41234", "https://127.0.0.1:8443"},
  };
  for (const auto& c : cases) EXPECT_EQ(at_content_base(c.link, c.base), c.opened) << c.link << " at " << c.base;
}

}  // namespace
}  // namespace shell
