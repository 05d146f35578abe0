#pragma once
// What the simulated store's dialog says, in the desktop window's card and the web page's sheet
// alike: the kickers, the notes, the test menu's toggle and each failure in plain words.

#include <string_view>
#include <vector>

#include "platform/purchasing.h"

namespace shell::layout {

inline constexpr std::string_view kPurchaseConfirmKicker = "CONFIRM PURCHASE";
inline constexpr std::string_view kPurchaseEndedKicker = "PURCHASE NOT COMPLETED";
inline constexpr std::string_view kPurchaseConfirmNote =
    "Simulated store: nothing is charged. Buy completes the purchase, Cancel fails it.";
inline constexpr std::string_view kPurchaseOutcomeNote = "Nothing was charged.";
inline constexpr std::string_view kPurchaseTestMenu = "Test a failure";

// A failed purchase's outcome as the dialog shows it ("Payment declined", ...).
std::string_view purchase_outcome_text(platform::FailureReason reason);

// The reasons the test menu offers, in order: every one but the person's own cancel, which
// Cancel already gives.
std::vector<platform::FailureReason> purchase_test_reasons();

}  // namespace shell::layout
