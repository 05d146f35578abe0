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
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable", "SignatureInvalid",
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
