/*
 * Provides two components for the runner's test screen and registers them by name, so that a
 * screen file can wire their fields and a scenario can call their operations. Probe turns each
 * call into something a script can observe: a log line, a label's text or a stored value. Several
 * results depend on a statement failing on an unwired field, so the order of statements within a
 * method shows in the expected logs. Mirror only links an entry to a label.
 */
#include "probe_components.h"

#include <cstdio>

namespace runner_test {

using platform::ObjectKind;

// The description is built on the first call and then lives as long as the program, which it must,
// because the catalogue keeps its address. The names given here are what scripts and screens use.
// Tick is registered as private: the timer can still reach it by name, but a script's call is
// refused.
const platform::ComponentClass& Probe::component_class() {
  static const platform::ComponentClass c = platform::ClassBuilder<Probe>("Probe")
                                                .field("status", &Probe::status, {ObjectKind::Label})
                                                .field("amount", &Probe::amount, {ObjectKind::Entry})
                                                .field("shop", &Probe::shop, {ObjectKind::Panel})
                                                .field("card", &Probe::card, {ObjectKind::Template})
                                                .field("unwired", &Probe::unwired, {ObjectKind::Label})
                                                .value("greeting", &Probe::greeting)
                                                .operation("Press", &Probe::Press)
                                                .operation("Save", &Probe::Save)
                                                .operation("Spawn", &Probe::Spawn)
                                                .operation("Quit", &Probe::Quit)
                                                .operation("Fetch", &Probe::Fetch)
                                                .operation("FetchNever", &Probe::FetchNever)
                                                .operation("Draw", &Probe::Draw)
                                                .operation("Break", &Probe::Break)
                                                .operation("Tick", &Probe::Tick, platform::Access::Private)
                                                .purchase_handler("OnBought", &Probe::OnBought)
                                                .failure_handler("OnFailed", &Probe::OnFailed)
                                                .build();
  return c;
}

void Probe::start() {
  const platform::LocalDateTime t = rt().local_now();
  char text[64];
  std::snprintf(text, sizeof text, "started at %04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  rt().log().write(text);
  // With a greeting set but no status wired, this line fails and leaves start() early. The time is
  // already logged by then, but the timer below is never set, so such a Probe does not tick.
  if (!greeting.empty()) status.set_text(greeting);
  // First due after 1 s, then every second.
  rt().invoke_repeating(*this, "Tick", 1, 1);
}

void Probe::update() {
  if (!rt().input().key_down(platform::kBackKeyCode)) return;
  // Logged before the shop is touched, so a Probe with no shop wired still records the key press
  // and only then fails.
  rt().log().write("back");
  shop.hide();
}

// The count lives in the component and not in the store: after a restart it begins at 1 again,
// whatever value was saved.
void Probe::Press() {
  ++presses;
  status.set_text("pressed " + std::to_string(presses));
  rt().prefs().set_int("presses", presses);
}

void Probe::Save() { rt().prefs().save(); }

void Probe::Spawn() { rt().scene().instantiate(card, {0, 0, 0}); }

void Probe::Quit() { rt().quit(); }

void Probe::Fetch() { start_routine(Get(rt().setting("content-base") + "/doc"), "Get"); }

// The probe HTTP client never completes an address ending in /never, so this routine stays
// suspended at its co_await.
void Probe::FetchNever() { start_routine(Get(rt().setting("content-base") + "/never"), "Get"); }

// Draws from a range this wide make it very unlikely that two different seeds log the same
// numbers.
void Probe::Draw() { rt().log().write("drew " + std::to_string(rt().random().range(100000000, 999999999))); }

void Probe::Break() { unwired.set_text("unreachable"); }

void Probe::Tick() {
  ++ticks;
  rt().log().write("tick " + std::to_string(ticks));
}

void Probe::OnBought(const platform::Product& product) {
  const std::string key = "bought_" + product.id;
  // A missing key reads as 0, so the first purchase of coins_5 stores bought_coins_5 = 1.
  rt().prefs().set_int(key, rt().prefs().get_int(key) + 1);
  rt().prefs().save();
  rt().log().write("bought " + product.id);
}

void Probe::OnFailed(const platform::Product& product, platform::FailureReason reason) {
  rt().log().write("failed " + product.id + " " + std::string(platform::failure_reason_name(reason)));
}

// The address is taken by value because a coroutine keeps its parameters in its own frame. A
// reference to the caller's temporary string would dangle once the routine is suspended.
platform::Routine Probe::Get(std::string url) {
  const std::shared_ptr<platform::HttpRequest> request = rt().http().get(url);
  const auto r = co_await wait_for(request);
  rt().log().write(r->success ? "fetched: " + r->body : "fetch failed: " + r->error);
}

const platform::ComponentClass& Mirror::component_class() {
  static const platform::ComponentClass c = platform::ClassBuilder<Mirror>("Mirror")
                                                .field("source", &Mirror::source, {ObjectKind::Entry})
                                                .field("target", &Mirror::target, {ObjectKind::Label})
                                                .build();
  return c;
}

// Runs every frame without checking for a change, so the label follows the entry in the same
// frame.
void Mirror::update() { target.set_text(source.text()); }

const screen::ComponentCatalogue& probe_catalogue() {
  static const screen::ComponentCatalogue catalogue{&Probe::component_class(), &Mirror::component_class()};
  return catalogue;
}

std::string probe_screen_path() { return std::string(QZT_SOURCE_DIR) + "/tests/runner/probe_screen.json"; }

}  // namespace runner_test
