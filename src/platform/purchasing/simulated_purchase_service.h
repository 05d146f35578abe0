#pragma once
// The purchase service of the shells: a simulated store in front of the screen's purchase buttons.
//
// A tap on a purchase button asks the confirm handler (the window shell's dialog) about its
// product; the front end, or the scenario runner, then calls complete() or fail(). The outcome
// is queued as input, so the bound handler runs in the input step of the next frame.
//
// No paid purchase is lost and none is granted twice:
//   - complete() records the purchase under a fresh transaction id in the pending record
//     (PendingPurchases) and saves the store before anything else happens;
//   - right before the completion handler runs, the purchase is taken off the record in memory
//     only, so the handler's own save makes the grant and the mark persistent together;
//   - a purchase still on the persistent record at the next start was never granted by a save
//     and is delivered again by redeliver_pending().
// A handler that grants nothing and so does not save (all slots rented) leaves the mark in
// memory until the next save of any operation; a kill before that delivers it once more, and it
// grants nothing again. A handler that fails half-way (an unwired field) still counts as
// delivered once a later save writes the mark.
//
// Start-up order for the shell: build the runtime and load the screen, construct the service,
// then call redeliver_pending() once, before or after the first frame. Either way the redelivered
// purchases run in the input step of the frame after the first, when every component has run
// its start-up (the shop's receipt then shows a drawn pair, and wired fields are in place).
// Destroy the service before the runtime: it removes its tap handler from it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/purchasing.h"
#include "platform/runtime.h"

namespace platform {

class SimulatedPurchaseService final : public PurchaseService {
 public:
  // Throws std::invalid_argument for a product id that is empty or holds a tab or a line break
  // (the pending record could not hold it).
  SimulatedPurchaseService(Runtime& runtime, PrefStore& prefs, std::vector<Product> catalogue);
  ~SimulatedPurchaseService() override;
  SimulatedPurchaseService(const SimulatedPurchaseService&) = delete;  // the runtime holds its tap handler
  SimulatedPurchaseService& operator=(const SimulatedPurchaseService&) = delete;

  const std::vector<Product>& catalogue() const override;
  const Product* product(std::string_view id) const override;
  bool complete(std::string_view product_id) override;
  bool fail(std::string_view product_id, FailureReason reason) override;
  void set_confirm_handler(std::function<void(const Product&)> confirm) override;

  // Queues one more delivery of every purchase on the pending record that is not already
  // queued. Deliveries run after the first frame's start-ups (see the start-up order above).
  void redeliver_pending();

 private:
  struct Core;  // shared with the queued deliveries, which must not outlive it
  std::shared_ptr<Core> core_;
};

}  // namespace platform
