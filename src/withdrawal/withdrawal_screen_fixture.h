#pragma once
// Tests' withdrawal screen: the panel, its entry and buttons and the receipt, built in the scene
// by hand and wired to a Withdrawscript as the screen file wires them.

#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/runtime_fixture.h"
#include "state/keys.h"
#include "withdrawal/notice_outbox.h"
#include "withdrawal/withdrawscript.h"

namespace app::testing {

inline constexpr std::string_view kRelayUrl = "https://relay.test/mailondrell/mail.php";

struct WithdrawalScreen {
  platform::Runtime* rt = nullptr;
  Withdrawscript* script = nullptr;
  platform::ObjectRef panel, amount, error, confirm, receipt, date, line, number, status, ok, resend, closeWD;

  explicit WithdrawalScreen(platform::Runtime& runtime) : rt(&runtime) {
    platform::Scene& scene = runtime.scene();
    const auto canvas = scene.create(object("Canvas", platform::ObjectKind::Panel));
    panel = scene.ref(scene.create(object("Withdrawal", platform::ObjectKind::Panel), canvas));
    amount = add(panel, "amount", platform::ObjectKind::Entry);
    error = add(panel, "WithdrawError", platform::ObjectKind::Label);
    confirm = add(panel, "WithdrawConfirm", platform::ObjectKind::Button);
    receipt = add(panel, "paymentD", platform::ObjectKind::Panel);
    receipt.hide();
    date = add(receipt, "paymentA", platform::ObjectKind::Label);
    line = add(receipt, "paymentB", platform::ObjectKind::Label);
    number = add(receipt, "paymentC", platform::ObjectKind::Label);
    status = add(receipt, "noticeStatus", platform::ObjectKind::Label);
    ok = add(receipt, "WithdrawReceiptOK", platform::ObjectKind::Button);
    resend = add(receipt, "WithdrawResend", platform::ObjectKind::Button);
    closeWD = add(receipt, "closeWD", platform::ObjectKind::Panel);

    const int index = runtime.add_component(Withdrawscript::component_class(), canvas);
    script = static_cast<Withdrawscript*>(&runtime.component(static_cast<std::size_t>(index)));
    bind(confirm, index, "WithdrawalPayment");
    bind(ok, index, "PaymentOK");
    bind(resend, index, "SentEmailButton");
    wire("error", error);
    wire("amount", amount);
    wire("paymentA", date);
    wire("paymentB", line);
    wire("paymentC", number);
    wire("paymentD", receipt);
    wire("closeWD", closeWD);
    wire("noticeStatus", status);
  }

  // The person types `text` into the entry; the frame that carries the edit runs.
  void type(platform::testing::RuntimeFixture& f, std::string text) {
    post_edit(std::move(text));
    f.step();
  }
  // Queues an edit of the entry for the next frame without running it.
  void post_edit(std::string text) { post(platform::TextEditEvent{amount.index(), std::move(text)}); }
  void tap(platform::testing::RuntimeFixture& f, const platform::ObjectRef& button) {
    post(platform::TapEvent{button.index()});
    f.step();
  }
  // As if a shown button bound to the operation were tapped (the resend button sits in the
  // receipt, hidden before a withdrawal and after a restart); the next frame runs.
  void call(platform::testing::RuntimeFixture& f, std::string_view operation) {
    rt->call_operation(*script, operation);
    f.step();
  }
  // Types the amount, lets a frame parse it, then confirms.
  void withdraw(platform::testing::RuntimeFixture& f, std::string text) {
    type(f, std::move(text));
    tap(f, confirm);
  }

 private:
  template <class Event>
  void post(Event event) {
    rt->post(std::move(event));
  }
  static platform::Object object(std::string name, platform::ObjectKind kind) {
    platform::Object o;
    o.name = std::move(name);
    o.kind = kind;
    return o;
  }

 public:
  // For screens that add objects of their own beside the withdrawal's.
  platform::ObjectRef add(const platform::ObjectRef& parent, std::string name, platform::ObjectKind kind) {
    platform::Scene& scene = rt->scene();
    return scene.ref(scene.create(object(std::move(name), kind), parent.index()));
  }
  void bind(const platform::ObjectRef& button, int component, std::string operation) {
    auto& binding = button.get().button;
    binding.kind = platform::ButtonBinding::Kind::Operation;
    binding.component = component;
    binding.operation = std::move(operation);
  }
  void wire(std::string_view field, const platform::ObjectRef& object) {
    platform::ObjectRef& ref = Withdrawscript::component_class().field(field)->ref(*script);
    ref = object;
    ref.set_label(field);
  }
};

// A fresh app with the withdrawal screen and a balance, started: one case of a table.
struct FreshApp {
  explicit FreshApp(float balance) {
    f.prefs.set_float(state::kBalance, balance);
    f.step();
  }
  platform::testing::RuntimeFixture f;
  WithdrawalScreen s{*f.runtime};
};

// The value of the field `name` of a post.
template <class Fields>
std::string field(const Fields& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return "<no field " + std::string(name) + ">";
}

}  // namespace app::testing
