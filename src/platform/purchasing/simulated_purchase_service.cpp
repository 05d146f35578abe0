#include "platform/purchasing/simulated_purchase_service.h"

#include <optional>
#include <random>
#include <set>
#include <stdexcept>

#include "platform/purchasing/pending_purchases.h"

namespace platform {

namespace {
// The handlers a purchase button binds its product to.
struct Target {
  Component* component;
  std::string complete;
  std::string failure;
};

std::string hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return out;
}
}  // namespace

struct SimulatedPurchaseService::Core {
  Runtime* runtime;
  PrefStore* prefs;
  std::vector<Product> catalogue;
  std::function<void(const Product&)> confirm;
  // Transaction ids: a random part per run, so ids of different runs never meet, and a counter.
  std::string session = hex((std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
  std::uint64_t counter = 0;
  // Queued and not yet delivered: keeps redeliver_pending() from queueing a purchase twice.
  std::set<std::string, std::less<>> queued;

  const Product* find_product(std::string_view id) const {
    for (const Product& p : catalogue)
      if (p.id == id) return &p;
    return nullptr;
  }

  // The first live purchase button bound to the product, looked up when needed so that the
  // service never holds an index into the scene.
  std::optional<Target> target(std::string_view product_id) const {
    Scene& scene = runtime->scene();
    for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
      if (!scene.alive(i)) continue;
      const Object& object = scene.at(i);
      if (object.kind != ObjectKind::PurchaseButton || object.purchase.product != product_id) continue;
      const int c = object.purchase.component;
      if (c < 0 || static_cast<std::size_t>(c) >= runtime->component_count()) continue;
      return Target{&runtime->component(static_cast<std::size_t>(c)), object.purchase.complete_handler,
                    object.purchase.failure_handler};
    }
    return std::nullopt;
  }

  void on_tap(std::uint32_t button) const {
    Scene& scene = runtime->scene();
    if (!scene.alive(button) || !confirm) return;
    if (const Product* p = find_product(scene.at(button).purchase.product)) confirm(*p);
  }

  void deliver(const std::string& transaction, const std::string& product_id) {
    queued.erase(transaction);
    PendingPurchases pending = PendingPurchases::read(*prefs);
    if (!pending.contains(transaction)) return;  // delivered already
    const Product* p = find_product(product_id);
    const std::optional<Target> t = target(product_id);
    if (p == nullptr || !t) {
      // Kept on the record: the next start tries again.
      runtime->log().write("Purchase " + transaction + " of product " + product_id +
                           " kept for later: no purchase button is bound to it");
      return;
    }
    // Off the record in memory only: the handler's save persists the grant and the mark together.
    pending.remove(transaction);
    pending.write(*prefs);
    const Product product = *p;  // the handler may not outlive a change of the catalogue
    runtime->call_purchase_handler(*t->component, t->complete, product);
  }

  void queue_delivery(const std::weak_ptr<Core>& self, const std::string& transaction, const std::string& product_id) {
    queued.insert(transaction);
    runtime->post(DeferredCall{[self, transaction, product_id] {
      if (auto core = self.lock()) core->deliver(transaction, product_id);
    }});
  }
};

SimulatedPurchaseService::SimulatedPurchaseService(Runtime& runtime, PrefStore& prefs, std::vector<Product> catalogue)
    : core_(std::make_shared<Core>()) {
  // The screen loader refuses such ids, so one here is a programmer's mistake.
  for (const Product& p : catalogue)
    if (p.id.empty() || p.id.find_first_of("\t\n") != std::string::npos)
      throw std::invalid_argument("product id \"" + p.id + "\" cannot be recorded");
  core_->runtime = &runtime;
  core_->prefs = &prefs;
  core_->catalogue = std::move(catalogue);
  std::weak_ptr<Core> self = core_;
  runtime.set_purchase_tap_handler([self](std::uint32_t button) {
    if (auto core = self.lock()) core->on_tap(button);
  });
}

SimulatedPurchaseService::~SimulatedPurchaseService() { core_->runtime->set_purchase_tap_handler(nullptr); }

const std::vector<Product>& SimulatedPurchaseService::catalogue() const { return core_->catalogue; }

const Product* SimulatedPurchaseService::product(std::string_view id) const { return core_->find_product(id); }

bool SimulatedPurchaseService::complete(std::string_view product_id) {
  if (core_->find_product(product_id) == nullptr || !core_->target(product_id)) return false;
  const std::string transaction = core_->session + "-" + std::to_string(++core_->counter);
  PendingPurchases pending = PendingPurchases::read(*core_->prefs);
  pending.add({transaction, std::string(product_id)});
  pending.write(*core_->prefs);
  if (core_->prefs->save() == SaveResult::Failed)
    core_->runtime->log().write("Purchase " + transaction + " of product " + std::string(product_id) +
                                ": the record could not be saved yet");
  core_->queue_delivery(core_, transaction, std::string(product_id));
  return true;
}

bool SimulatedPurchaseService::fail(std::string_view product_id, FailureReason reason) {
  if (core_->find_product(product_id) == nullptr || !core_->target(product_id)) return false;
  std::weak_ptr<Core> self = core_;
  core_->runtime->post(DeferredCall{[self, id = std::string(product_id), reason] {
    auto core = self.lock();
    if (!core) return;
    const Product* p = core->find_product(id);
    const std::optional<Target> t = core->target(id);
    if (p == nullptr || !t || t->failure.empty()) return;
    const Product product = *p;
    core->runtime->call_failure_handler(*t->component, t->failure, product, reason);
  }});
  return true;
}

void SimulatedPurchaseService::set_confirm_handler(std::function<void(const Product&)> confirm) {
  core_->confirm = std::move(confirm);
}

void SimulatedPurchaseService::redeliver_pending() {
  const PendingPurchases pending = PendingPurchases::read(*core_->prefs);
  for (const PendingPurchase& p : pending.purchases()) {
    if (core_->queued.contains(p.transaction)) continue;
    if (core_->runtime->frames_run() > 0) {
      core_->queue_delivery(core_, p.transaction, p.product);
      continue;
    }
    // Before the first frame: this call runs in frame 0's input step, ahead of the start-ups;
    // what it posts from there waits for the next frame's input step, after them.
    core_->queued.insert(p.transaction);
    std::weak_ptr<Core> self = core_;
    core_->runtime->post(DeferredCall{[self, transaction = p.transaction, product = p.product] {
      if (auto core = self.lock()) core->queue_delivery(core, transaction, product);
    }});
  }
}

}  // namespace platform
