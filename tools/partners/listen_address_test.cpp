// Where qzt-partners listens: loopback alone by default, a chosen address, or every address. Only
// loopback exists on a test machine, so 127.0.0.2, another of its addresses that reaches this
// machine, stands in for an address on the network.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "certificates.h"
#include "listen_address.h"
#include "partner_process.h"
#include "platform/net/curl_http_client.h"

namespace partners {
namespace {

namespace fs = std::filesystem;
using testing::PartnerProcess;
using testing::TempDir;

// Whether a TCP connection to address:port is accepted.
bool accepts(const char* address, int port) {
  // Only the TCP handshake is tried, with no TLS and no request, so this tells whether the port is
  // bound on that address and nothing about the certificate.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  close(fd);
  return ok;
}

// An https GET that trusts only the partner's CA; gives the error, empty on success.
std::string fetch_error(const std::string& url, const std::string& ca_file) {
  platform::net::CurlHttpOptions options;
  options.ca_file = ca_file;
  platform::net::CurlHttpClient client(options);
  auto request = client.get(url + "/vantorminer/info.txt");
  // The request moves on only while wait and poll are called, so the loop drives it. The deadline
  // turns a server that never answers into a failed test instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request->done && std::chrono::steady_clock::now() < deadline) {
    client.wait(0.05);
    client.poll();
  }
  if (!request->done) return "no answer";
  return request->success ? "" : request->error;
}

// A file that cannot be opened reads as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ListenAddress, TakesDottedIpv4Only) {
  EXPECT_EQ(ListenAddress::parse("0.0.0.0")->address, "0.0.0.0");
  EXPECT_EQ(ListenAddress::parse("192.168.1.20")->address, "192.168.1.20");
  // Each is close to valid: too few parts, a part above 255, IPv6, a trailing space, a port.
  for (const char* bad : {"", "localhost", "1.2.3", "256.1.1.1", "::", "0.0.0.0 ", "10.0.0.1:80"})
    EXPECT_FALSE(ListenAddress::parse(bad)) << bad;
  EXPECT_EQ(ListenAddress::parse("0.0.0.0")->local(), "127.0.0.1");
  EXPECT_TRUE(ListenAddress::parse("127.0.0.1")->network_addresses().empty()) << "loopback is no network address";
  EXPECT_EQ(ListenAddress::parse("10.1.2.3")->network_addresses(), std::vector<std::string>{"10.1.2.3"});
  // Compared with the live list, since the addresses differ from machine to machine; it may be
  // empty.
  EXPECT_EQ(ListenAddress::parse("0.0.0.0")->network_addresses(), machine_addresses());
}

TEST(ListenAddress, ByDefaultAndOn127001OnlyLoopbackIsAnswered) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--listen", "127.0.0.1"}}) {
    PartnerProcess partner(args);
    EXPECT_THAT(partner.base_url(), ::testing::MatchesRegex("https://127\\.0\\.0\\.1:[0-9]+"));
    EXPECT_TRUE(accepts("127.0.0.1", partner.port()));
    EXPECT_FALSE(accepts("127.0.0.2", partner.port())) << "another address of this machine is refused";
    for (const std::string& address : machine_addresses())
      EXPECT_FALSE(accepts(address.c_str(), partner.port())) << address;
    EXPECT_EQ(fetch_error(partner.base_url(), partner.ca_file()), "");
  }
}

TEST(ListenAddress, OnEveryAddressItIsReachedThroughLoopbackAndTheOthers) {
  PartnerProcess partner({"--listen", "0.0.0.0"});
  EXPECT_THAT(partner.base_url(), ::testing::MatchesRegex("https://127\\.0\\.0\\.1:[0-9]+"))
      << "the address to open here";
  EXPECT_TRUE(accepts("127.0.0.1", partner.port()));
  EXPECT_TRUE(accepts("127.0.0.2", partner.port()));
  EXPECT_EQ(fetch_error(partner.base_url(), partner.ca_file()), "");
  // The CA vouches for private addresses only (a machine here may have another kind).
  for (const std::string& address : machine_addresses()) {
    const std::string error =
        fetch_error("https://" + address + ":" + std::to_string(partner.port()), partner.ca_file());
    if (ca_vouches_for(address)) EXPECT_EQ(error, "") << "the certificate names " << address;
    else EXPECT_NE(error, "") << address;
  }
}

TEST(ListenAddress, AChosenAddressIsInTheCertificateAndTheCaStays) {
  TempDir state;
  std::string ca;
  {
    // The inner scope ends this partner before the next one starts on the same folder; the CA's
    // bytes are copied out for the comparison at the end.
    PartnerProcess partner({}, state.path());
    ca = read_file(partner.ca_file());
  }
  PartnerProcess partner({"--listen", "127.0.0.2"}, state.path());
  EXPECT_THAT(partner.base_url(), ::testing::MatchesRegex("https://127\\.0\\.0\\.2:[0-9]+"));
  // A chosen address replaces the default one instead of adding to it, even though the certificate
  // still names 127.0.0.1.
  EXPECT_FALSE(accepts("127.0.0.1", partner.port()));
  EXPECT_EQ(fetch_error(partner.base_url(), partner.ca_file()), "") << "the renewed certificate names 127.0.0.2";
  EXPECT_EQ(read_file(partner.ca_file()), ca) << "a device that trusts the CA keeps trusting it";
}

TEST(ListenAddress, AnythingButAnIpv4AddressIsRefusedAtTheStart) {
  // The name would resolve on this machine, but parse takes no names, so the program exits with
  // status 2 before it binds.
  EXPECT_THROW(PartnerProcess({"--listen", "localhost"}), std::runtime_error);
}

}  // namespace
}  // namespace partners
