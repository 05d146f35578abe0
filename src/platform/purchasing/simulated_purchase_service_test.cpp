/*
 * Drives the simulated purchase service frame by frame against a runtime and a preference store.
 * The fixture builds a screen whose one component appends each handler call to a trace, and the
 * tests compare that trace, the number of saves and the saved record. A restart drops the service,
 * forgets unsaved values and loads the screen into a new runtime on the same store. The trace
 * lives through restarts, so its counts cover all the runs of a test unless the test clears it.
 */
#include "platform/purchasing/simulated_purchase_service.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/purchasing/pending_purchases.h"
#include "platform/testing/runtime_fixture.h"

namespace platform {
namespace {

using testing::RuntimeFixture;

// The runtime makes the component from its class, so a test has no instance to hand its trace to.
// It must be set before a frame runs, since start() and update() write through it unchecked.
std::vector<std::string>* g_trace = nullptr;

// Grants by counting in the store and saving, as the shop's handlers do; "OnKept" grants
// nothing and does not save, as a rental with every slot taken.
class Shopper : public Component {
 public:
  static const ComponentClass& component_class() {
    static const ComponentClass c = ClassBuilder<Shopper>("Shopper")
                                        .purchase_handler("OnBought", &Shopper::OnBought)
                                        .purchase_handler("OnKept", &Shopper::OnKept)
                                        .failure_handler("OnFailed", &Shopper::OnFailed)
                                        .build();
    return c;
  }
  void start() override { g_trace->push_back("start"); }
  void update() override { g_trace->push_back("update"); }
  void OnBought(const Product& p) {
    g_trace->push_back("bought " + p.id);
    rt().prefs().set_int("granted", rt().prefs().get_int("granted") + 1);
    // The service has already taken the purchase off the record in memory, so this one save writes
    // the new count and the shortened record together.
    rt().prefs().save();
  }
  void OnKept(const Product& p) { g_trace->push_back("kept " + p.id); }
  void OnFailed(const Product& p, FailureReason r) {
    g_trace->push_back("failed " + p.id + " " + std::string(failure_reason_name(r)));
  }
};

std::vector<Product> catalogue() {
  return {{"rent_r1", "Miner R1 rental", "$4.99"}, {"coins_5", "5 QZT", "$4.99"}, {"coins_50", "50 QZT", "$44.99"}};
}

class PurchaseServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace = &trace;
    load();
  }
  void TearDown() override {
    service.reset();
    g_trace = nullptr;
  }
  // The screen: one component and a purchase button for each of two products ("coins_50" has none).
  void load() {
    Scene& scene = f.runtime->scene();
    Object canvas;
    canvas.name = "Canvas";
    const auto root = scene.create(canvas);
    f.runtime->add_component(Shopper::component_class(), root);
    r1_button = button(root, "BuyR1", "rent_r1", "OnBought");
    button(root, "Buy5", "coins_5", "OnKept");
    service = std::make_unique<SimulatedPurchaseService>(*f.runtime, f.prefs, catalogue());
  }
  std::uint32_t button(std::uint32_t parent, std::string name, std::string product, std::string complete) {
    Object b;
    b.name = std::move(name);
    b.kind = ObjectKind::PurchaseButton;
    // The 0 is the index of the runtime component whose handlers are called, here the Shopper that
    // load() adds first.
    b.purchase = {std::move(product), 0, std::move(complete), "OnFailed"};
    return f.runtime->scene().create(b, parent);
  }
  // The process is killed: what was not saved is gone; the shell starts again on the same store.
  void restart(bool redeliver_before_first_frame = true) {
    // The order matters: the service's destructor still needs its old runtime, and unsaved values
    // must be gone before the new service reads the record.
    service.reset();
    f.prefs.discard_unsaved();
    f.make_runtime();
    load();
    if (redeliver_before_first_frame) service->redeliver_pending();
  }
  long count(const std::string& entry) const { return std::count(trace.begin(), trace.end(), entry); }
  // Reads the last saved value, not the current one, so it shows what a killed process would find.
  // A key that was not saved gives an empty text, the same as a record with no purchases left.
  std::string saved_record() const {
    const PrefValue* v = f.prefs.find_saved(kPendingPurchasesKey);
    return v == nullptr ? "" : std::get<std::string>(*v);
  }

  RuntimeFixture f;
  std::unique_ptr<SimulatedPurchaseService> service;
  std::vector<std::string> trace;
  std::uint32_t r1_button = 0;
};

TEST_F(PurchaseServiceTest, ACompletionRunsItsHandlerInTheNextFramesInputStep) {
  f.step();
  trace.clear();
  ASSERT_TRUE(service->complete("rent_r1"));
  EXPECT_TRUE(trace.empty()) << "nothing runs inside complete()";
  f.step();
  // The input step comes before the updates, so the handler is traced ahead of "update".
  EXPECT_EQ(trace, (std::vector<std::string>{"bought rent_r1", "update"}));
  f.step(5);
  EXPECT_EQ(count("bought rent_r1"), 1);
}

TEST_F(PurchaseServiceTest, ThePurchaseIsSavedBeforeItsHandlerAndMarkedByTheHandlersSave) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  // This save is complete()'s own; the handler has not run yet.
  EXPECT_EQ(f.prefs.save_count(), 1);
  EXPECT_NE(saved_record().find("\trent_r1\n"), std::string::npos) << saved_record();
  f.step();
  EXPECT_EQ(f.prefs.save_count(), 2) << "the service adds no save of its own to the handler's";
  // The record's only purchase was removed before OnBought ran, and the handler's save wrote the
  // now empty text.
  EXPECT_EQ(saved_record(), "");
  EXPECT_EQ(std::get<std::int32_t>(*f.prefs.find_saved("granted")), 1);
}

TEST_F(PurchaseServiceTest, AKillBetweenTheRecordAndTheGrantDeliversExactlyOnceAtTheNextStart) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  restart();  // before the frame that would have delivered it
  // Ten frames rather than one or two, so that a second delivery would have time to show.
  f.step(10);
  EXPECT_EQ(count("bought rent_r1"), 1);
  EXPECT_EQ(f.prefs.get_int("granted"), 1);
  restart();
  f.step(10);
  EXPECT_EQ(count("bought rent_r1"), 1) << "the redelivery's grant saved its mark";
}

TEST_F(PurchaseServiceTest, AKillAfterTheGrantsSaveDoesNotDeliverAgain) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  // The counter gives this purchase a transaction id of its own, so the record holds two lines for
  // one product and removing one leaves the other.
  ASSERT_TRUE(service->complete("rent_r1"));
  f.step();
  EXPECT_EQ(count("bought rent_r1"), 2) << "two purchases of one product are two deliveries";
  restart();
  f.step(10);
  EXPECT_EQ(count("bought rent_r1"), 2);
  EXPECT_EQ(f.prefs.get_int("granted"), 2);
}

// A handler that grants nothing leaves its mark in memory until the next save; a kill before
// that delivers it once more, and it grants nothing once more.
TEST_F(PurchaseServiceTest, AHandlerThatDoesNotSaveIsRedeliveredUntilSomeSaveWritesItsMark) {
  f.step();
  ASSERT_TRUE(service->complete("coins_5"));
  f.step();
  EXPECT_EQ(count("kept coins_5"), 1);
  restart();
  f.step(3);
  // OnKept did not save, so the kill brought back the record that complete() had saved, and the
  // purchase ran again.
  EXPECT_EQ(count("kept coins_5"), 2);
  f.prefs.save();  // any saving operation of the app
  restart();
  f.step(3);
  EXPECT_EQ(count("kept coins_5"), 2);
}

// The parameter tells whether redelivery is asked for before the first frame of the new run.
class RedeliveryOrder : public PurchaseServiceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RedeliveryOrder, RunsInTheFrameAfterTheStartUpsWhenEverTheShellAsks) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  const bool before_first_frame = GetParam();
  restart(before_first_frame);
  trace.clear();
  f.step();
  if (!before_first_frame) service->redeliver_pending();
  f.step();
  // Asked before the first frame, the service posts a call that queues the delivery only when it
  // runs in that frame's input step, which moves the handler to the second frame. Asked after the
  // first frame, it queues the delivery directly. Both ways give the same trace.
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "update", "bought rent_r1", "update"}));
}

INSTANTIATE_TEST_SUITE_P(BeforeOrAfterTheFirstFrame, RedeliveryOrder, ::testing::Bool(),
                         [](const auto& c) { return std::string(c.param ? "before" : "after"); });

TEST_F(PurchaseServiceTest, RedeliveryQueuesEachPurchaseOnce) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  service->redeliver_pending();  // already queued by complete()
  restart();
  // restart() has asked once already, and the new service noted the transaction as queued then,
  // though no frame has run.
  service->redeliver_pending();
  f.step(3);
  service->redeliver_pending();  // delivered meanwhile: nothing left
  f.step(3);
  EXPECT_EQ(count("bought rent_r1"), 1);
}

TEST_F(PurchaseServiceTest, AFailedPurchaseRecordsNothingAndCallsTheFailureHandler) {
  f.step();
  ASSERT_TRUE(service->fail("rent_r1", FailureReason::PaymentDeclined));
  EXPECT_EQ(f.prefs.save_count(), 0);
  // Null, not an empty text: fail() leaves the key unset.
  EXPECT_EQ(f.prefs.find(kPendingPurchasesKey), nullptr);
  trace.clear();
  f.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"failed rent_r1 PaymentDeclined", "update"}));
}

TEST_F(PurchaseServiceTest, ProductsWithoutAButtonOrOutsideTheCatalogueAreRefused) {
  f.step();
  // "coins_50" is in the catalogue but has no button, and "rent_r9" is not in the catalogue;
  // either is enough for a refusal before anything is recorded or posted.
  EXPECT_FALSE(service->complete("coins_50"));
  EXPECT_FALSE(service->complete("rent_r9"));
  EXPECT_FALSE(service->fail("coins_50", FailureReason::Unknown));
  EXPECT_FALSE(f.runtime->has_pending_input());
  EXPECT_EQ(f.prefs.save_count(), 0);
  ASSERT_NE(service->product("coins_50"), nullptr);
  EXPECT_EQ(service->product("coins_50")->price, "$44.99");
  EXPECT_EQ(service->product("rent_r9"), nullptr);
}

TEST_F(PurchaseServiceTest, ATapAsksTheConfirmHandlerAboutTheButtonsProduct) {
  std::vector<std::string> asked;
  service->set_confirm_handler([&](const Product& p) { asked.push_back(p.id); });
  f.step();
  // The confirm handler is asked when the frame takes in this tap, so the step below is needed.
  f.runtime->post(TapEvent{r1_button});
  f.step();
  EXPECT_EQ(asked, (std::vector<std::string>{"rent_r1"}));
  EXPECT_EQ(count("bought rent_r1"), 0) << "a tap alone buys nothing";
}

TEST_F(PurchaseServiceTest, APurchaseWhoseButtonIsGoneAtDeliveryStaysOnTheRecord) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  // The button was there when complete() checked for it. The delivery looks again, finds none, and
  // returns before it touches the record.
  f.runtime->scene().remove(f.runtime->scene().ref(r1_button));
  f.step();
  EXPECT_EQ(count("bought rent_r1"), 0);
  ASSERT_FALSE(f.lines->lines().empty());
  EXPECT_TRUE(
      f.lines->lines().back().ends_with(" of product rent_r1 kept for later: no purchase button is bound to it"))
      << f.lines->lines().back();
  // Loading the screen creates the button anew, so the purchase still on the saved record can now
  // be delivered.
  restart();
  f.step(3);
  EXPECT_EQ(count("bought rent_r1"), 1);
}

TEST_F(PurchaseServiceTest, AQueuedDeliveryOutlivingTheServiceDoesNothingAndKeepsThePurchase) {
  f.step();
  ASSERT_TRUE(service->complete("rent_r1"));
  // The posted call holds the service's state by a weak pointer, so in the next frame it finds the
  // state gone and returns. The record was saved inside complete() and stays for a later start.
  service.reset();
  f.step();
  EXPECT_EQ(count("bought rent_r1"), 0);
  EXPECT_NE(saved_record().find("\trent_r1\n"), std::string::npos);
}

// A tab separates the fields of a record line, and a line with an empty product id would be read
// back as unreadable. The constructor checks the ids before it sets a tap handler on the runtime.
TEST(PurchaseService, RefusesProductIdsTheRecordCannotHold) {
  RuntimeFixture f;
  EXPECT_THROW(SimulatedPurchaseService(*f.runtime, f.prefs, {{"bad\tid", "", ""}}), std::invalid_argument);
  EXPECT_THROW(SimulatedPurchaseService(*f.runtime, f.prefs, {{"", "", ""}}), std::invalid_argument);
}

}  // namespace
}  // namespace platform
