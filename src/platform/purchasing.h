#pragma once
// Products and failure reasons of the in-app purchase service.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Product {
  std::string id;     // "rent_r1", "coins_5", ...
  std::string title;  // what the store shows
  std::string price;  // the price text the store shows
};

// In this order; the names are what the log shows.
enum class FailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown,
};

inline constexpr std::array<std::string_view, 8> kFailureReasonNames{
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown"};

inline std::string_view failure_reason_name(FailureReason reason) {
  return kFailureReasonNames.at(static_cast<std::size_t>(reason));
}

inline std::optional<FailureReason> failure_reason_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFailureReasonNames.size(); ++i)
    if (kFailureReasonNames[i] == name) return static_cast<FailureReason>(i);
  return std::nullopt;
}

}  // namespace platform

#include <functional>
#include <vector>

namespace platform {

// The in-app purchase service as the shells see it. The simulated store behind it completes or
// fails purchases; the service calls the handlers of the purchase button bound to the product,
// in the input step of the next frame.
class PurchaseService {
 public:
  virtual ~PurchaseService() = default;
  virtual const std::vector<Product>& catalogue() const = 0;
  virtual const Product* product(std::string_view id) const = 0;
  // A purchase of the product completed; false when no purchase button is bound to it.
  virtual bool complete(std::string_view product_id) = 0;
  // A purchase of the product failed with `reason`; false when no purchase button is bound to it.
  virtual bool fail(std::string_view product_id, FailureReason reason) = 0;
  // A tap on a purchase button asks the front end to confirm; the window shell shows its dialog.
  virtual void set_confirm_handler(std::function<void(const Product&)> confirm) = 0;
};

}  // namespace platform
