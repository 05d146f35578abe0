#include "withdrawal/withdrawscript.h"

#include "state/receipt_number.h"

#include <algorithm>
#include <string_view>

#include "platform/runtime.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "state/history.h"
#include "state/keys.h"
#include "withdrawal/notice_outbox.h"

namespace app {

using platform::Access;
using platform::ObjectKind;

namespace {

constexpr std::string_view kMinimumRefused = "Failed, Minimum withdrawal is 10 QZT.";
constexpr std::string_view kFundsRefused = "Failed, insufficient QZT.";
constexpr std::string_view kAccepted = "Withdraw has been successfull, Fee Node: 1 QZT.";
constexpr std::string_view kNothingToAnnounce = "No withdrawal to announce yet.";
constexpr std::string_view kNoticeSending = "Sending the notice to the relay.";
constexpr std::string_view kNoticeSent = "Notice sent to the relay.";
constexpr std::string_view kNoticeWaiting = "Notice waiting to be sent; the app keeps trying.";

constexpr std::string_view kRelayPath = "/mailondrell/mail.php";
constexpr std::string_view kRelayAccepted = "0";

constexpr std::int32_t kMinimumAmount = 10;

// 5 s after the first failure, doubling after each further one, never more than five minutes:
// a relay that is down for long costs one post every five minutes.
double retry_delay_seconds(int failures) {
  double delay = 5;
  for (int i = 1; i < failures && delay < 300; ++i) delay *= 2;
  return std::min(delay, 300.0);
}

std::int32_t parse_amount(const std::string& typed) { return platform::text::parse_int32(typed).value_or(0); }

}  // namespace

const platform::ComponentClass& Withdrawscript::component_class() {
  static const platform::ComponentClass c =
      platform::ClassBuilder<Withdrawscript>("Withdrawscript")
          .field("error", &Withdrawscript::message_label_, {ObjectKind::Label})
          .field("amount", &Withdrawscript::amount_entry_, {ObjectKind::Label, ObjectKind::Entry})
          .field("paymentA", &Withdrawscript::receipt_time_label_, {ObjectKind::Label})
          .field("paymentB", &Withdrawscript::receipt_payout_label_, {ObjectKind::Label})
          .field("paymentC", &Withdrawscript::receipt_number_label_, {ObjectKind::Label})
          .field("paymentD", &Withdrawscript::receipt_panel_, {ObjectKind::Panel})
          .field("closeWD", &Withdrawscript::close_object_,
                 {ObjectKind::Panel, ObjectKind::Label, ObjectKind::Entry, ObjectKind::Button,
                  ObjectKind::PurchaseButton, ObjectKind::Template})
          .field("noticeStatus", &Withdrawscript::notice_status_label_, {ObjectKind::Label})
          .operation("WithdrawalPayment", &Withdrawscript::WithdrawalPayment)
          .operation("PaymentOK", &Withdrawscript::PaymentOK)
          .operation("SentEmailButton", &Withdrawscript::SentEmailButton)
          .operation(
              "NewRandomNumberA", [](Withdrawscript& w) { w.receipt_.draw_first(w.rt().random()); }, Access::Private)
          .operation(
              "NewRandomNumberB", [](Withdrawscript& w) { w.receipt_.draw_second(w.rt().random()); }, Access::Private)
          .build();
  return c;
}

// Notices that the relay had not accepted when the app last ended go out again now.
void Withdrawscript::start() {
  for (Notice& notice : NoticeOutbox(rt().prefs()).pending()) waiting_notices_.push_back(std::move(notice));
  start_waiting_notices();
}

void Withdrawscript::start_waiting_notices() {
  while (posts_in_flight_ < kMaxPostsInFlight && !waiting_notices_.empty()) {
    Notice notice = std::move(waiting_notices_.front());
    waiting_notices_.pop_front();
    if (!NoticeOutbox(rt().prefs()).holds(notice)) continue;  // a resend got it through meanwhile
    // Its first step takes the free post at once.
    start_routine(deliver_notice(std::move(notice), Delivery::UntilAccepted, FirstPost::WhenFree), "EmailEnumerator");
  }
}

void Withdrawscript::WithdrawalPayment() {
  // Parse the label as it reads now, not as the last frame saw it: a digit typed in the same
  // frame as the tap would otherwise be deducted as one amount and announced as another. A
  // missing amount label stops the request here, before anything has changed.
  const std::int32_t amount = parse_amount(amount_entry_.text());
  if (amount < kMinimumAmount) {
    message_label_.set_text(kMinimumRefused);
    return;
  }
  platform::PrefStore& prefs = rt().prefs();
  const float requested = static_cast<float>(amount);
  if (prefs.get_float(state::kBalance) < requested) {
    message_label_.set_text(kFundsRefused);
    return;
  }
  // A balance that is not a number passes the test above and stops here, silently.
  if (!(prefs.get_float(state::kBalance) >= requested)) return;

  receipt_.draw_first(rt().random());
  receipt_.draw_second(rt().random());
  // Only the amount comes off: the fee the message names is not deducted.
  prefs.set_float(state::kBalance, prefs.get_float(state::kBalance) - requested);
  // Recorded before the notice's first post, which may be answered before this operation ends.
  state::record_in_history(prefs, {state::HistoryKind::Withdrawal, rt().local_now(), std::to_string(amount),
                                   receipt_number(), state::NoticeState::Pending});
  start_routine(announce_withdrawal(), "EmailEnumerator");

  message_label_.set_text(kAccepted);
  receipt_time_label_.set_text("Submitted at " +
                               platform::text::format_date(rt().local_now(), "MMM d, yyyy H:m", rt().culture()));
  receipt_payout_label_.set_text(amount_entry_.text() + " QZT will be sent to: " + prefs.get_string(state::kWallet) +
                                 " ( " + prefs.get_string(state::kTag) + " )");
  shown_receipt_ = receipt_number();
  receipt_number_label_.set_text(shown_receipt_);
  if (notice_status_label_) notice_status_label_.set_text(kNoticeSending);
  receipt_panel_.show();
  // Persists the deduction, the kept notice and the history entry together: none without the others.
  prefs.save();
}

void Withdrawscript::PaymentOK() {
  receipt_panel_.hide();
  close_object_.hide();
}

// Repeats the last accepted withdrawal's notice with the fields it was first sent with; the
// amount now typed and the counts now stored do not change what the relay hears.
void Withdrawscript::SentEmailButton() {
  std::optional<Notice> last = NoticeOutbox(rt().prefs()).last();
  if (!last) {
    rt().log().write(kNothingToAnnounce);
    return;
  }
  // The receipt on the screen says how this post goes: sending, then sent or waiting.
  if (notice_status_label_ && last->receipt == shown_receipt_) notice_status_label_.set_text(kNoticeSending);
  start_routine(deliver_notice(std::move(*last), Delivery::Once), "EmailEnumerator");
}

// The notice of the withdrawal just accepted, built at once from the amount label, the receipt
// number and the store, and kept in the outbox before its first post: the withdrawal's save
// persists it with the deduction, so a notice the relay never got is sent again at the next start.
platform::Routine Withdrawscript::announce_withdrawal() {
  Notice notice = build_notice();
  NoticeOutbox(rt().prefs()).keep(notice);
  return deliver_notice(std::move(notice), Delivery::UntilAccepted);
}

platform::Routine Withdrawscript::deliver_notice(Notice notice, Delivery delivery, FirstPost first) {
  for (bool gated = first == FirstPost::WhenFree;; gated = true) {
    if (gated && posts_in_flight_ >= kMaxPostsInFlight) {
      waiting_notices_.push_back(std::move(notice));
      co_return;
    }
    // Counted without a guard object: a routine destroyed while it waits goes with its
    // component, and the count with it.
    ++posts_in_flight_;
    const std::shared_ptr<platform::HttpRequest> request = post_notice(notice);
    co_await wait_for(request);
    --posts_in_flight_;
    const bool accepted = record_outcome(notice, *request);
    start_waiting_notices();
    if (accepted || delivery == Delivery::Once) co_return;
    const std::optional<int> failures = NoticeOutbox(rt().prefs()).count_failure(notice);
    if (!failures) co_return;  // a resend got it through meanwhile
    co_await wait_seconds(retry_delay_seconds(*failures));
    if (!NoticeOutbox(rt().prefs()).holds(notice)) co_return;
  }
}

Notice Withdrawscript::build_notice() const {
  const platform::PrefStore& prefs = rt().prefs();
  Notice notice;
  notice.receipt = receipt_number();
  std::string summary = "SN: " + notice.receipt;
  for (const state::Tier& tier : state::kTiers)
    summary += "<br>" + std::string(tier.label) + ": " +
               platform::text::float_text(prefs.get_float(tier.count_key), rt().culture());
  summary += "<br>";
  notice.fields = {
      {"apps", prefs.get_string(state::kEmail)},
      {"uid", "Ondrell : QZT Vantor Miner"},
      {"coins", amount_entry_.text() + " QZT"},
      {"address", prefs.get_string(state::kWallet) + " + " + prefs.get_string(state::kTag)},
      {"miner", std::move(summary)},
  };
  return notice;
}

std::shared_ptr<platform::HttpRequest> Withdrawscript::post_notice(const Notice& notice) {
  return rt().http().post_form(rt().setting("relay-base") + std::string(kRelayPath), notice.fields);
}

bool Withdrawscript::record_outcome(const Notice& notice, const platform::HttpRequest& answer) {
  // A redirect's body, whatever it says, comes from no relay that received the notice.
  const bool redirected = answer.status >= 300 && answer.status < 400;
  const bool accepted = answer.body == kRelayAccepted && !redirected;
  rt().log().write(accepted ? std::string("Email sent successfully.") : "Error, " + answer.body);
  if (!accepted) {
    // The line above shows only the body, empty when the connection failed.
    const std::string cause =
        answer.failure != platform::HttpFailure::None
            ? answer.error
            : "the relay answered \"" + answer.body + "\" (HTTP status " + std::to_string(answer.status) + ")";
    rt().log().write("Notice " + notice.receipt + " not delivered: " + cause);
  }
  NoticeOutbox outbox(rt().prefs());
  // Saved at once so that a later start does not send it again.
  if (accepted && outbox.remove(notice)) {
    state::mark_notice_delivered(rt().prefs(), notice.receipt);
    rt().prefs().save();
  }
  show_notice_status(notice);
  return accepted;
}

void Withdrawscript::show_notice_status(const Notice& notice) {
  if (notice.receipt != shown_receipt_ || !notice_status_label_) return;
  notice_status_label_.set_text(NoticeOutbox(rt().prefs()).holds(notice) ? kNoticeWaiting : kNoticeSent);
}

}  // namespace app
