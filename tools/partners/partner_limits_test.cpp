// qzt-partners facing peers that send too much or too slowly: fixed limits on a request's line,
// headers and body, a deadline for the whole request, and no pool a few slow peers can hold.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "partner_process.h"
#include "platform/net/curl_http_client.h"
#include "raw_connection.h"

namespace partners {
namespace {

using namespace std::chrono_literals;
using testing::answer_header;
using testing::answer_status;
using testing::PartnerProcess;
using testing::RawConnection;

constexpr const char* kRequestStart = "GET /vantorminer/info.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";

std::string header_lines(std::size_t count, std::string_view value = "v") {
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) lines += "X-Header-" + std::to_string(i) + ": " + std::string(value) + "\r\n";
  return lines;
}

TEST(PartnerLimits, HeadersPastTheirLimitsAreRefusedAndTheConnectionClosed) {
  PartnerProcess partner({"--http", "--quiet"});
  struct Case {
    const char* what;
    std::string request;
  };
  const Case cases[] = {
      {"too many headers", kRequestStart + header_lines(200) + "\r\n"},
      {"a header block too large", kRequestStart + header_lines(8, std::string(8000, 'h')) + "\r\n"},
      {"a request line too long", "GET /" + std::string(40000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
      {"a path too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
  };
  for (const Case& c : cases) {
    RawConnection peer(partner.port());
    ASSERT_TRUE(peer.connected());
    peer.send(c.request);  // the server may close before it has taken every byte
    const std::string answer = peer.read_all();
    EXPECT_TRUE(peer.closed()) << c.what;
    if (!answer.empty()) {
      const int status = answer_status(answer);
      EXPECT_TRUE(status == 431 || status == 400 || status == 414) << c.what << ": " << answer.substr(0, 200);
    }
    EXPECT_NE(answer_status(answer), 200) << c.what;
  }
}

// One connection sending short headers without end: the server stops taking them long before a
// flood of 32 MiB has gone in, and closes the connection.
TEST(PartnerLimits, EndlessHeadersEndInARefusalNotInMemory) {
  PartnerProcess partner({"--http", "--quiet"});
  RawConnection peer(partner.port());
  ASSERT_TRUE(peer.send(kRequestStart));
  const std::string batch = header_lines(2000);
  std::size_t sent = 0;
  while (sent < 32u * 1024 * 1024 && peer.send(batch, 5s)) sent += batch.size();
  EXPECT_LT(sent, 32u * 1024 * 1024) << "the server took the whole flood";
  EXPECT_TRUE(peer.closed_by_server(10s));

  RawConnection next(partner.port());
  ASSERT_TRUE(next.send(std::string(kRequestStart) + "Connection: close\r\n\r\n"));
  EXPECT_EQ(answer_status(next.read_all()), 200) << "the server still answers";
}

// A peer that keeps sending a header line every quarter second never lets the idle timeout
// strike; the request's own deadline (2 s here) ends it all the same.
TEST(PartnerLimits, ARequestMustArriveWholeBeforeItsDeadline) {
  PartnerProcess partner({"--http", "--quiet", "--request-deadline", "2"});
  RawConnection peer(partner.port());
  ASSERT_TRUE(peer.send(kRequestStart));
  int lines = 0;
  for (; lines < 120 && peer.send("X-Slow: " + std::to_string(lines) + "\r\n"); ++lines)
    if (peer.closed_by_server(250ms)) break;
  EXPECT_TRUE(peer.closed()) << "still open after " << lines << " header lines, 30 s";
  EXPECT_GE(lines, 4) << "closed before its deadline";
}

TEST(PartnerLimits, ABodyPastItsLimitIsRefusedBeforeItIsRead) {
  PartnerProcess partner({"--http", "--quiet"});
  const std::string post =
      "POST /mailondrell/mail.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n";
  struct Case {
    const char* what;
    std::string head;
    std::string body;  // sent in part only: the server answers before the rest could come
    int status;
  };
  // A body without a length could be found too long only while it is read: refused at once.
  const Case cases[] = {
      {"a length past the limit", post + "Content-Length: 9000\r\n\r\n", "apps=", 413},
      {"a length of a gigabyte", post + "Content-Length: 1073741824\r\n\r\n", "apps=", 413},
      {"chunks", post + "Transfer-Encoding: chunked\r\n\r\n", "2400\r\n" + std::string(9216, 'a'), 411},
  };
  for (const Case& c : cases) {
    RawConnection peer(partner.port());
    ASSERT_TRUE(peer.send(c.head + c.body)) << c.what;
    const std::string answer = peer.read_all();
    EXPECT_EQ(answer_status(answer), c.status) << c.what << ": " << answer.substr(0, 200);
    EXPECT_TRUE(peer.closed()) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(partner.notices_file()));
}

platform::net::CurlHttpOptions trusting(const std::string& ca_file) {
  platform::net::CurlHttpOptions options;
  options.ca_file = ca_file;
  return options;
}

// 64 peers from 64 loopback addresses each trickle a TLS ClientHello, a byte a second. A new
// client is served while all of them are still connected. (How soon is a figure of
// bench/partners_bench.cpp, not asserted here.)
TEST(PartnerLimits, SlowPeersDoNotKeepANewClientWaiting) {
  PartnerProcess partner({"--quiet", "--request-deadline", "120"});
  const std::string client_hello =
      std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(32, '\x2a');
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<RawConnection>(partner.port(), "127.0.0." + std::to_string(2 + i)));
    ASSERT_TRUE(slow.back()->connected()) << i;
    ASSERT_TRUE(slow.back()->send(client_hello.substr(0, 1)));
  }
  platform::net::CurlHttpClient client(trusting(partner.ca_file()));
  auto probe = client.get(partner.base_url() + "/vantorminer/info.txt");
  std::size_t next_byte = 1;
  auto next_trickle = std::chrono::steady_clock::now() + 1s;
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (!probe->done && std::chrono::steady_clock::now() < give_up) {
    client.wait(0.05);
    client.poll();
    if (std::chrono::steady_clock::now() >= next_trickle && next_byte < client_hello.size()) {
      for (auto& peer : slow) peer->send(client_hello.substr(next_byte, 1), 1s);
      ++next_byte;
      next_trickle += 1s;
    }
  }
  EXPECT_TRUE(probe->success) << probe->error;
  int still_connected = 0;
  for (auto& peer : slow) still_connected += peer->closed_by_server(0ms) ? 0 : 1;
  EXPECT_EQ(still_connected, 64) << "the probe was served only once slow peers were dropped";
}

// One address holds at most 8 connections at once (the default); a ninth from it is closed at
// once, while another address is served. (Loopback peers are this machine, and limited only
// when asked: here they stand for peers on the network.)
TEST(PartnerLimits, OneAddressHoldsOnlyAFewConnections) {
  PartnerProcess partner({"--http", "--quiet", "--limit-loopback"});
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(std::make_unique<RawConnection>(partner.port(), "127.0.0.9"));
    ASSERT_TRUE(held.back()->send("G"));
  }
  RawConnection ninth(partner.port(), "127.0.0.9");
  ninth.send("G", 1s);  // a byte, so that no wait for a first byte closes it instead
  EXPECT_TRUE(ninth.closed_by_server(5s)) << "a ninth connection from one address was kept";
  for (auto& peer : held) EXPECT_FALSE(peer->closed_by_server(0ms));

  RawConnection other(partner.port(), "127.0.0.10");
  ASSERT_TRUE(other.send(std::string(kRequestStart) + "Connection: close\r\n\r\n"));
  EXPECT_EQ(answer_status(other.read_all()), 200);
}

// Relay posts from one address beyond loopback: 3 a minute here, the fourth gets 429 and is not
// recorded, while another address posts on. The app counts a 429 as a failed delivery.
TEST(PartnerLimits, APeerPostingTooOftenIsToldToWait) {
  PartnerProcess partner({"--http", "--quiet", "--limit-loopback", "--relay-rate", "3"});
  const auto post_from = [&](const std::string& source) {
    RawConnection peer(partner.port(), source);
    peer.send(
        "POST /mailondrell/mail.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\napps=a");
    return answer_status(peer.read_all());
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(post_from("127.0.0.20"), 200) << i;
  EXPECT_EQ(post_from("127.0.0.20"), 429);
  EXPECT_EQ(post_from("127.0.0.21"), 200);
}

}  // namespace
}  // namespace partners
