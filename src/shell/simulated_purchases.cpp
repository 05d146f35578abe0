/*
 * Builds the simulated purchase service on the runtime's preferences and the screen's products,
 * and calls redeliver_pending before handing it to the caller.
 */
#include "platform/purchasing/simulated_purchase_service.h"
#include "shell/app_services.h"

namespace shell {

std::unique_ptr<platform::PurchaseService> simulated_purchases(platform::Runtime& runtime,
                                                               const screen::LoadedScreen& screen) {
  auto service = std::make_unique<platform::SimulatedPurchaseService>(runtime, runtime.prefs(), screen.products);
  service->redeliver_pending();
  return service;
}

}  // namespace shell
