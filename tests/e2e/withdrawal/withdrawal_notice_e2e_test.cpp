// Withdrawal notices through the real app, the real HTTP client and the real relay: what the
// relay records, field by field, and that no accepted withdrawal's notice is lost or changed
// when the relay is down, comes back, or the app is killed in between.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include "miner_process.h"
#include "partner_process.h"

namespace e2e {
namespace {

using partners::testing::PartnerProcess;
using partners::testing::TempDir;

// Past the welcome, the rules and (unless a case types one) the profile form.
constexpr std::string_view kOnboarded = R"S(pref set IsFirst int 1
pref set IsSecond int 1
)S";
constexpr std::string_view kProfileDone = "pref set IsThird int 1\n";

NoticeFields notice_fields(std::string apps, std::string coins, std::string address, std::string miner) {
  return {{"apps", std::move(apps)},
          {"uid", "Ondrell : QZT Vantor Miner"},
          {"coins", std::move(coins)},
          {"address", std::move(address)},
          {"miner", std::move(miner)}};
}

std::string summary(const std::string& receipt, int r1, int r2, int r3, int r4) {
  return "SN: " + receipt + "<br>R1: " + std::to_string(r1) + "<br>R2: " + std::to_string(r2) +
         "<br>R3: " + std::to_string(r3) + "<br>R4: " + std::to_string(r4) + "<br>";
}

class WithdrawalNoticeE2E : public ::testing::Test {
 protected:
  std::filesystem::path store() const { return work.path() / "prefs.db"; }
  std::vector<std::string> args(const std::string& relay_base, const std::string& content_base,
                                const std::string& ca_file) const {
    return {"--store",    store().string(), "--relay-base", relay_base, "--content-base",
            content_base, "--ca-file",      ca_file,        "--now",    "2026-12-23T14:07:00"};
  }
  std::vector<std::string> args(const PartnerProcess& partner) const {
    return args(partner.base_url(), partner.base_url(), partner.ca_file());
  }
  MinerResult run(std::string_view name, const std::string& text, std::vector<std::string> arguments) {
    return run_miner(write_script(work.path(), name, text), std::move(arguments));
  }

  TempDir work;
};

// --- the fields ---------------------------------------------------------------------------------

struct FieldsCase {
  const char* name;
  std::string script;  // after the start; ends with a dump of the open receipt
  std::string apps;
  std::string coins;
  std::string address;
  int r1, r2, r3, r4;
};

TEST_F(WithdrawalNoticeE2E, TheRelayRecordsTheFiveFieldsDecodedExactlyAndInOrder) {
  const std::vector<FieldsCase> cases = {
      {"a profile never saved, no miner", std::string(kProfileDone) + R"S(pref set balbit float 30
start
settle 10
tap MenuWithdrawalButton
type Withdrawscript.amount " 12 "
tap WithdrawConfirm
settle 10
expect log "Email sent successfully."
dump
)S",
       "", " 12  QZT", " + ", 0, 0, 0, 0},
      {"a profile typed into the form, three rentals",
       R"S(start
type Buttonscript.fullnameid "Zoë Ünal"
type Buttonscript.googleid "zoë+miner@exämple.org"
type Buttonscript.walletid "QZT 9f&k=2+x/y?z#%"
type Buttonscript.tagid " t ag=&+é "
tap ProfileOKButton
buy rent_r1
buy rent_r4
buy rent_r1
buy coins_25
wait 3
settle 10
tap MenuWithdrawalButton
type Withdrawscript.amount "+15"
tap WithdrawConfirm
settle 10
expect log "Email sent successfully."
dump
)S",
       "zoë+miner@exämple.org", "+15 QZT", "QZT 9f&k=2+x/y?z#% +  t ag=&+é ", 2, 0, 0, 1},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.name);
    PartnerProcess partner({"--quiet"});
    std::filesystem::remove(store());
    const MinerResult result = run("fields.scenario", std::string(kOnboarded) + c.script, args(partner));
    ASSERT_EQ(result.status, 0) << describe(result);
    const std::vector<std::string> receipts = dumped_texts(result.out, "paymentC");
    ASSERT_EQ(receipts.size(), 1u) << result.out;
    const std::vector<NoticeFields> notices = read_notices(partner.notices_file());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], notice_fields(c.apps, c.coins, c.address, summary(receipts[0], c.r1, c.r2, c.r3, c.r4)));
  }
}

// --- the relay's answers ------------------------------------------------------------------------

TEST_F(WithdrawalNoticeE2E, AnAnswerOfZeroWithALineBreakOrABlankIsAnErrorLoggedAsItCame) {
  // A line break cannot be given on a scenario's "# partners:" line, hence this test.
  struct Answer {
    std::string body;
    std::string in_script;  // the same, as a script's quoted word writes it
  };
  for (const Answer& answer : {Answer{"0\n", "0\\n"}, Answer{"0 ", "0 "}}) {
    SCOPED_TRACE("relay answers \"" + answer.in_script + "\"");
    PartnerProcess partner({"--quiet", "--relay-body", answer.body});
    std::filesystem::remove(store());
    const MinerResult result = run("answer.scenario",
                                   std::string(kOnboarded) + std::string(kProfileDone) + R"S(pref set balbit float 30
start
settle 10
tap MenuWithdrawalButton
type Withdrawscript.amount "12"
tap WithdrawConfirm
settle 10
expect log "Error, )S" + answer.in_script +
                                       R"S("
expect nolog "Email sent successfully."
expect text Withdrawscript.noticeStatus "Notice waiting to be sent; the app keeps trying."
)S",
                                   args(partner));
    EXPECT_EQ(result.status, 0) << describe(result);
  }
}

// --- a relay that is down -----------------------------------------------------------------------

// Listens on a free port of 127.0.0.1 and takes one connection without ever answering: a relay
// that went down in the middle of the app's post.
class SilentRelay {
 public:
  SilentRelay() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Inherited by the connection taken, so that the real relay (which binds with
    // SO_REUSEPORT) can listen on the port while that connection is still open.
    const int on = 1;
    if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen");
    port_ = ntohs(address.sin_port);
  }
  ~SilentRelay() {
    for (int fd : {listener_, connection_})
      if (fd >= 0) close(fd);
  }
  SilentRelay(const SilentRelay&) = delete;
  SilentRelay& operator=(const SilentRelay&) = delete;

  int port() const { return port_; }
  // Waits for the app's connection; false when none came in time.
  bool take_connection(std::chrono::milliseconds timeout) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }
  // Frees the port for the real relay; the connection taken stays open.
  void stop_listening() {
    close(listener_);
    listener_ = -1;
  }
  // The connection drops with no answer.
  void drop_connection() {
    close(connection_);
    connection_ = -1;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
};

TEST_F(WithdrawalNoticeE2E, ANoticeCutOffByTheRelayGoingDownArrivesWhenItIsBackWithTheAmountFirstSent) {
  // The relay's certificate authority exists before the app starts, as an installed relay's does.
  TempDir relay_state;
  std::string ca_file = PartnerProcess({"--quiet"}, relay_state.path()).ca_file();
  PartnerProcess content({"--quiet", "--http"});
  SilentRelay down;
  const std::string relay_base = "https://127.0.0.1:" + std::to_string(down.port());

  MinerProcess app(write_script(work.path(), "down_then_up.scenario",
                                std::string(kOnboarded) + std::string(kProfileDone) + R"S(pref set balbit float 40
start
settle 10
tap MenuWithdrawalButton
type Withdrawscript.amount "12"
tap WithdrawConfirm
dump
settle 30
expect log "Error, "
expect text Withdrawscript.noticeStatus "Notice waiting to be sent; the app keeps trying."
expect saved balbit float 28
type Withdrawscript.amount "20"
wait 6
settle 30
expect log "Email sent successfully."
expect text Withdrawscript.noticeStatus "Notice sent to the relay."
expect text Withdrawscript.paymentB "12 QZT will be sent to:  (  )"
)S"),
                   args(relay_base, content.base_url(), ca_file));
  ASSERT_TRUE(down.take_connection(std::chrono::seconds(30))) << "the app never posted";
  down.stop_listening();
  PartnerProcess relay({"--quiet", "--port", std::to_string(down.port())}, relay_state.path());
  down.drop_connection();

  const MinerResult result = app.finish();
  ASSERT_EQ(result.status, 0) << describe(result);
  const std::vector<std::string> receipts = dumped_texts(result.out, "paymentC");
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(read_notices(relay.notices_file()),
            std::vector<NoticeFields>{notice_fields("", "12 QZT", " + ", summary(receipts[0], 0, 0, 0, 0))});
}

TEST_F(WithdrawalNoticeE2E, NoticesTheRelayNeverGotBeforeTheAppWasKilledArriveOnceAtTheNextStart) {
  TempDir relay_state;
  std::string ca_file = PartnerProcess({"--quiet"}, relay_state.path()).ca_file();
  PartnerProcess content({"--quiet", "--http"});
  const int port = unused_port();
  const std::string relay_base = "https://127.0.0.1:" + std::to_string(port);

  // The relay is down: both notices fail, and the script's end kills the app.
  const MinerResult first =
      run("relay_down.scenario", std::string(kOnboarded) + std::string(kProfileDone) + R"S(pref set balbit float 40
start
settle 10
tap MenuWithdrawalButton
type Withdrawscript.amount "12"
tap WithdrawConfirm
dump
settle 10
expect log "Error, "
type Withdrawscript.amount "25"
tap WithdrawConfirm
dump
settle 10
expect log "Error, "
type Withdrawscript.amount "30"
expect saved balbit float 3
)S",
          args(relay_base, content.base_url(), ca_file));
  ASSERT_EQ(first.status, 0) << describe(first);
  const std::vector<std::string> receipts = dumped_texts(first.out, "paymentC");
  ASSERT_EQ(receipts.size(), 2u);
  ASSERT_NE(receipts[0], receipts[1]);

  PartnerProcess relay({"--quiet", "--port", std::to_string(port)}, relay_state.path());
  const std::string again = R"S(start
settle 10
frames 1
expect saved balbit float 3
)S";
  const MinerResult second = run("relay_up.scenario", again + R"S(expect log "Email sent successfully."
expect log "Email sent successfully."
)S",
                                 args(relay_base, content.base_url(), ca_file));
  ASSERT_EQ(second.status, 0) << describe(second);
  // Delivered and saved as delivered: a third start sends nothing.
  const MinerResult third = run("relay_up_again.scenario", again + "expect nolog \"Email sent successfully.\"\n",
                                args(relay_base, content.base_url(), ca_file));
  ASSERT_EQ(third.status, 0) << describe(third);

  std::vector<NoticeFields> notices = read_notices(relay.notices_file());
  ASSERT_EQ(notices.size(), 2u);
  // Sent side by side, so they may arrive in either order.
  if (notices[0][2].second != "12 QZT") std::swap(notices[0], notices[1]);
  EXPECT_EQ(notices[0], notice_fields("", "12 QZT", " + ", summary(receipts[0], 0, 0, 0, 0)));
  EXPECT_EQ(notices[1], notice_fields("", "25 QZT", " + ", summary(receipts[1], 0, 0, 0, 0)));
}

// --- resends ------------------------------------------------------------------------------------

TEST_F(WithdrawalNoticeE2E, AResendRepeatsTheLastWithdrawalsNoticeAsFirstSentAndNothingBeforeOne) {
  PartnerProcess partner({"--quiet"});
  const MinerResult result =
      run("resend.scenario", std::string(kOnboarded) + std::string(kProfileDone) + R"S(pref set wallet string "W-1"
pref set tag string "9"
pref set balbit float 40
start
settle 10
call Withdrawscript.SentEmailButton
expect log "No withdrawal to announce yet."
settle 10
tap MenuWithdrawalButton
type Withdrawscript.amount "12"
tap WithdrawConfirm
dump
settle 10
expect log "Email sent successfully."
expect saved balbit float 28
buy rent_r2
wait 3
tap MenuWithdrawalButton
type Withdrawscript.amount "33"
tap WithdrawResend
settle 10
expect log "Email sent successfully."
expect text Withdrawscript.paymentB "12 QZT will be sent to: W-1 ( 9 )"
)S",
          args(partner));
  ASSERT_EQ(result.status, 0) << describe(result);
  const std::vector<std::string> receipts = dumped_texts(result.out, "paymentC");
  ASSERT_EQ(receipts.size(), 1u);
  const NoticeFields first = notice_fields("", "12 QZT", "W-1 + 9", summary(receipts[0], 0, 0, 0, 0));
  EXPECT_EQ(read_notices(partner.notices_file()), (std::vector<NoticeFields>{first, first}));
}

}  // namespace
}  // namespace e2e
