/*
 * Turns the text of the pending record into two lists, the purchases that parse and the raw lines
 * that do not, and joins them into text again. Changes stay in the object until write() sets the
 * key.
 */
#include "platform/purchasing/pending_purchases.h"

#include <algorithm>

namespace platform {

PendingPurchases PendingPurchases::read(const PrefStore& prefs) {
  PendingPurchases list;
  const std::string text = prefs.get_string(kPendingPurchasesKey);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    // A purchase needs exactly one tab with text on both sides: "a-1\trent_r2" splits at 3, while
    // "\tno-id" (tab at 0) and "x\ty\tz" (a second tab) are kept raw.
    if (tab == 0 || tab == std::string_view::npos || tab + 1 == line.size() ||
        line.find('\t', tab + 1) != std::string_view::npos) {
      list.unreadable_.emplace_back(line);
      continue;
    }
    list.purchases_.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return list;
}

void PendingPurchases::write(PrefStore& prefs) const {
  std::string text;
  for (const PendingPurchase& p : purchases_) text += p.transaction + '\t' + p.product + '\n';
  // Raw lines go after the purchases, so a rewrite may move them but does not alter them.
  for (const std::string& line : unreadable_) text += line + '\n';
  prefs.set_string(kPendingPurchasesKey, text);
}

void PendingPurchases::add(PendingPurchase purchase) { purchases_.push_back(std::move(purchase)); }

bool PendingPurchases::remove(std::string_view transaction) {
  return std::erase_if(purchases_, [&](const PendingPurchase& p) { return p.transaction == transaction; }) > 0;
}

bool PendingPurchases::contains(std::string_view transaction) const {
  return std::any_of(purchases_.begin(), purchases_.end(),
                     [&](const PendingPurchase& p) { return p.transaction == transaction; });
}

}  // namespace platform
