#pragma once
// The withdrawal panel's component: checks a typed amount against the balance, deducts it, shows
// the receipt and sends the withdrawal notice to the relay.
//
// Within a frame: start() once in the start-up step resends the notices that the relay has not
// accepted yet; the public operations run when the panel's buttons are tapped, in the frame's
// input step. Notice routines resume on timers (a
// retry's wait) and in the frame's HTTP step (the relay's answer).

#include <cstdint>
#include <deque>
#include <string>

#include "platform/component.h"
#include "platform/http.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "state/receipt_number.h"
#include "withdrawal/notice.h"

namespace app {

class Withdrawscript : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  void start() override;

  void WithdrawalPayment();
  void PaymentOK();
  void SentEmailButton();

 private:
  // A resend is posted once; a pending notice is posted until the relay accepts it.
  enum class Delivery { Once, UntilAccepted };

  platform::Routine announce_withdrawal();
  // Whether a delivery's first post goes out at once (a withdrawal just accepted, a resend) or
  // waits for a free post (the outbox's notices at a start, and every retry).
  enum class FirstPost { AtOnce, WhenFree };
  platform::Routine deliver_notice(Notice notice, Delivery delivery, FirstPost first = FirstPost::AtOnce);
  // Starts deliveries of waiting notices while fewer than kMaxPostsInFlight posts are out.
  void start_waiting_notices();

  std::string receipt_number() const { return receipt_.number("RFX"); }
  Notice build_notice() const;
  std::shared_ptr<platform::HttpRequest> post_notice(const Notice& notice);
  // Logs the relay's answer, takes an accepted notice out of the outbox; true when accepted.
  bool record_outcome(const Notice& notice, const platform::HttpRequest& answer);
  void show_notice_status(const Notice& notice);

  // Wired by the screen; the class table (withdrawscript.cpp) holds the screen's names.
  platform::ObjectRef message_label_;  // a refusal or the acceptance
  platform::ObjectRef amount_entry_;
  platform::ObjectRef receipt_time_label_;
  platform::ObjectRef receipt_payout_label_;
  platform::ObjectRef receipt_number_label_;
  platform::ObjectRef receipt_panel_;
  platform::ObjectRef close_object_;  // hidden with the receipt
  // The receipt's line that says whether its notice has reached the relay; optional.
  platform::ObjectRef notice_status_label_;

  // Drawn anew for each accepted withdrawal (and by the operations NewRandomNumberA and B).
  state::ReceiptPair receipt_;
  // The receipt number on the receipt shown in this run, empty before the first.
  std::string shown_receipt_;

  // Hundreds of notices pending at a start must not all be posted at once: a relay (or the
  // connection limits between) then closes most of the connections and every one fails.
  static constexpr int kMaxPostsInFlight = 4;
  int posts_in_flight_ = 0;
  std::deque<Notice> waiting_notices_;  // pending, each waiting for a free post
};

}  // namespace app
