#pragma once
// The durable list of paid purchases whose delivery has not yet reached a save.
//
// It lives in the preference store under a key of the platform's own ("qzt.platform..." holds a
// dot, which no key of the app does), as one text: one purchase a line, its transaction id, a
// tab, its product id. A line that cannot be read is kept as it is, so that nothing recorded is
// ever dropped by a rewrite.

#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs.h"

namespace platform {

inline constexpr std::string_view kPendingPurchasesKey = "qzt.platform.purchases.pending";

struct PendingPurchase {
  std::string transaction;
  std::string product;
};

class PendingPurchases {
 public:
  static PendingPurchases read(const PrefStore& prefs);
  // Sets the key; saving is the caller's business.
  void write(PrefStore& prefs) const;

  void add(PendingPurchase purchase);
  // False when no purchase bears the transaction id.
  bool remove(std::string_view transaction);
  bool contains(std::string_view transaction) const;
  const std::vector<PendingPurchase>& purchases() const { return purchases_; }
  const std::vector<std::string>& unreadable() const { return unreadable_; }

 private:
  std::vector<PendingPurchase> purchases_;
  std::vector<std::string> unreadable_;
};

}  // namespace platform
