#pragma once
// The withdrawal panel's component: checks a typed amount against the balance, deducts it, shows
// the receipt and sends the withdrawal notice to the relay.
//
// Within a frame: start() once before the first update() resends the notices that the relay has
// not accepted yet; update() parses the typed amount; the public operations run when the
// panel's buttons are tapped, in the frame's input step. Notice routines resume on timers (a
// retry's wait) and in the frame's HTTP step (the relay's answer).

#include <cstdint>
#include <deque>
#include <string>

#include "platform/component.h"
#include "platform/http.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "withdrawal/notice.h"

namespace app {

class Withdrawscript : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  void start() override;
  void update() override;

  void WithdrawalPayment();
  void PaymentOK();
  void SentEmailButton();

 private:
  std::int32_t myInt = 0;
  std::int32_t lastNumber = 0;
  std::int32_t myInt2 = 0;
  std::int32_t lastNumber2 = 0;

 public:
  platform::ObjectRef error;
  platform::ObjectRef amount;
  platform::ObjectRef paymentA;
  platform::ObjectRef paymentB;
  platform::ObjectRef paymentC;
  platform::ObjectRef paymentD;
  platform::ObjectRef closeWD;

 private:
  std::int32_t kelbcoin = 0;

 public:
  // The receipt's line that says whether its notice has reached the relay.
  platform::ObjectRef noticeStatus;

 private:
  // A resend is posted once; a pending notice is posted until the relay accepts it.
  enum class Delivery { Once, UntilAccepted };

  void NewRandomNumberA();
  void NewRandomNumberB();
  // Whether a delivery's first post goes out at once (a withdrawal just accepted, a resend) or
  // waits for a free post (the outbox's notices at a start, and every retry).
  enum class FirstPost { AtOnce, WhenFree };

  platform::Routine EmailEnumerator();
  platform::Routine DeliverNotice(Notice notice, Delivery delivery, FirstPost first = FirstPost::AtOnce);
  // Starts deliveries of waiting notices while fewer than kMaxPostsInFlight posts are out.
  void StartWaitingNotices();

  std::string ReceiptNumber() const;
  Notice BuildNotice() const;
  std::shared_ptr<platform::HttpRequest> PostNotice(const Notice& notice);
  // Logs the relay's answer, takes an accepted notice out of the outbox; true when accepted.
  bool RecordOutcome(const Notice& notice, const platform::HttpRequest& answer);
  void ShowNoticeStatus(const Notice& notice);

  // The receipt number on the receipt shown in this run, empty before the first.
  std::string shown_receipt_;

  // Hundreds of notices pending at a start must not all be posted at once: a relay (or the
  // connection limits between) then closes most of the connections and every one fails.
  static constexpr int kMaxPostsInFlight = 4;
  int posts_in_flight_ = 0;
  std::deque<Notice> waiting_notices_;  // pending, each waiting for a free post
};

}  // namespace app
