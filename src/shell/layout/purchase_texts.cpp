/*
 * Maps purchase failure reasons to display sentences and lists those that can be simulated.
 */
#include "shell/layout/purchase_texts.h"

namespace shell::layout {

std::string_view purchase_outcome_text(platform::FailureReason reason) {
  using R = platform::FailureReason;
  switch (reason) {
    case R::PurchasingUnavailable: return "Purchasing is unavailable";
    case R::ExistingPurchasePending: return "Another purchase is still pending";
    case R::ProductUnavailable: return "This product is unavailable";
    case R::SignatureInvalid: return "The purchase could not be verified";
    case R::UserCancelled: return "Purchase cancelled";
    case R::PaymentDeclined: return "Payment declined";
    case R::DuplicateTransaction: return "This purchase was already made";
    case R::Unknown: break;
  }
  // Reached by Unknown and by a value outside the cases above, so the caller gets a sentence for
  // any reason.
  return "The purchase failed";
}

std::vector<platform::FailureReason> purchase_test_reasons() {
  std::vector<platform::FailureReason> reasons;
  // The index is cast straight to a reason, so the enum must count up from 0 in step with
  // kFailureReasonNames.
  for (std::size_t r = 0; r < platform::kFailureReasonNames.size(); ++r) {
    const auto reason = static_cast<platform::FailureReason>(r);
    if (reason != platform::FailureReason::UserCancelled) reasons.push_back(reason);
  }
  return reasons;
}

}  // namespace shell::layout
